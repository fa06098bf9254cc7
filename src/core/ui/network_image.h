#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace ui {

// Downloads pictures for display: http and https only, on a network manager
// of its own, so no bearer token, cookie or other credential of the backend
// client ever travels with them. Redirects are followed only to equally safe
// addresses (never from https to http). A body larger than `maxBytes` (said
// or counted as it arrives) stops the download; a picture that would decode
// to more than `maxDecodedBytes` is not decoded. Decoding runs on a worker
// thread.
class ImageDownloader {
public:
    static constexpr int timeoutMs = 30000;
    static constexpr qint64 kMaxBytes = qint64(32) << 20;         // 32 MiB downloaded
    static constexpr qint64 kMaxDecodedBytes = qint64(128) << 20;  // 128 MiB decoded (8192 x 4096 at 32 bits)

    // `tls` is the TLS configuration of every download (tests add their own CA).
    explicit ImageDownloader(QSslConfiguration tls = QSslConfiguration::defaultConfiguration(),
                             qint64 maxBytes = kMaxBytes, qint64 maxDecodedBytes = kMaxDecodedBytes);
    ~ImageDownloader();
    static std::shared_ptr<ImageDownloader> createDefault();
    static ImageDownloader& instance();  // the scope's

    // http or https with a host.
    static bool isDownloadable(const QUrl& url);

    // Fetches and decodes the picture at `url`; `done` gets it, or a null
    // image for a refused address, a failed download or bytes that are no
    // picture, or one too large. Called back only while `context` exists
    // (never synchronously).
    void fetch(const QUrl& url, QObject* context, std::function<void(QImage)> done);

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
    QSslConfiguration tls_;
    qint64 maxBytes_;
    qint64 maxDecodedBytes_;
};

// A picture from the web, drawn as wide as the widget with rounded corners
// (at most `maxHeight` high, keeping its proportions). Nothing is drawn and
// no height is taken while it downloads or after it failed; the screen shows
// its own text for a failure (statusChanged).
class NetworkImage : public QWidget {
    Q_OBJECT
public:
    enum class Status { loading, loaded, failed };

    NetworkImage(const QString& url, double radius, int maxHeight, QWidget* parent = nullptr);

    Status status() const { return status_; }
    QString url() const { return url_; }
    const QImage& image() const { return image_; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void statusChanged();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QSizeF pictureSizeFor(int width) const;

    QString url_;
    double radius_;
    int maxHeight_;
    Status status_ = Status::loading;
    QImage image_;
};

}  // namespace ui
