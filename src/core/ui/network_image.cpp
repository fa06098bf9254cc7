/*
 * Fetches a picture over http(s) within two size limits, decodes it off the GUI thread, and paints
 * it scaled with rounded corners. The widget starts the fetch in its constructor and shows nothing
 * until the callback brings an image; a null image means failure. Inside the downloader, the
 * network signals of one reply share a small state object that gathers the body and records why a
 * transfer was stopped. Once the reply finishes, the bytes go to a pool thread for decoding, and
 * the result is queued back to the application object's thread, where the receiver is checked to
 * be still alive.
 */
#include "core/ui/network_image.h"

#include "core/app/quorvin_app.h"
#include "core/ui/accessible.h"
#include "core/ui/painters.h"

#include <QAccessible>
#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace ui {

ImageDownloader::ImageDownloader(QSslConfiguration tls, qint64 maxBytes, qint64 maxDecodedBytes)
    : tls_(std::move(tls)), maxBytes_(maxBytes), maxDecodedBytes_(maxDecodedBytes) {}
ImageDownloader::~ImageDownloader() = default;

std::shared_ptr<ImageDownloader> ImageDownloader::createDefault() { return std::make_shared<ImageDownloader>(); }

ImageDownloader& ImageDownloader::instance() { return QuorvinApp::current().get<ImageDownloader>(); }

// Asked twice per picture: before the request, and again on the address the reply ended at.
bool ImageDownloader::isDownloadable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

namespace {

// Runs on a worker thread: no widgets, no scope. The size in the picture's
// header is checked before any pixel memory is taken.
QImage decodeBounded(const QByteArray& bytes, qint64 maxDecodedBytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The limit is in whole MiB, and 0 would turn Qt's check off, hence at least 1. It still
    // bounds formats whose header gives no size.
    reader.setAllocationLimit(int(std::max<qint64>(1, maxDecodedBytes >> 20)));
    const QSize size = reader.size();
    // Counted at 4 bytes a pixel, in 64 bits so large sides can't overflow: with a limit of
    // 67108864, 4096 x 4096 just passes and 4096 x 4097 gives a null image.
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > maxDecodedBytes) return {};
    return reader.read();
}

}  // namespace

void ImageDownloader::fetch(const QUrl& url, QObject* context, std::function<void(QImage)> done) {
    QPointer<QObject> alive(context);
    auto deliver = [alive, done = std::move(done)](QImage image) {
        if (alive && done) done(std::move(image));
    };
    if (!isDownloadable(url)) {
        // Refused through the event loop, so the callback doesn't run inside fetch() while the
        // caller may still be constructing itself.
        QTimer::singleShot(0, [deliver] { deliver(QImage()); });
        return;
    }
    if (!manager_) manager_ = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(url);
    request.setSslConfiguration(tls_);
    // Nothing is kept between pictures, nor sent with them.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = manager_->get(request);
    // Qt holds no more than this unread; the body is gathered below.
    reply->setReadBufferSize(qint64(1) << 20);
    // A closed screen stops its download; the abort's own finished() must not
    // reach a context that is half destroyed.
    struct State {
        QByteArray body;
        bool cancelled = false;
        bool tooLarge = false;
    };
    auto state = std::make_shared<State>();
    const qint64 maxBytes = maxBytes_;
    const qint64 maxDecodedBytes = maxDecodedBytes_;
    if (context)
        QObject::connect(context, &QObject::destroyed, reply, [reply, state] {
            // Set before abort(), which can emit finished() before it returns.
            state->cancelled = true;
            reply->abort();
        });
    // Too large by what the server says: stop before the body comes.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, state, maxBytes] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!length.isValid() || state->tooLarge) return;
        if (length.toLongLong() > maxBytes) {
            state->tooLarge = true;
            reply->abort();
        } else if (length.toLongLong() > 0) {
            // The length is within maxBytes here, so a server's claim can't reserve more than the
            // limit.
            state->body.reserve(qsizetype(length.toLongLong()));
        }
    });
    // Too large by what arrives: stop as soon as the bound is passed.
    auto gather = [reply, state, maxBytes] {
        if (state->tooLarge) return;
        const QByteArray chunk = reply->readAll();
        // Checked before appending, so the body never passes the limit: with maxBytes 1000 and 900
        // held, a chunk of 100 is kept and one of 101 drops everything.
        if (state->body.size() + chunk.size() > maxBytes) {
            state->tooLarge = true;
            state->body = QByteArray();
            reply->abort();
            return;
        }
        state->body.append(chunk);
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, gather);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, deliver, state, gather, maxDecodedBytes] {
        reply->deleteLater();
        if (state->cancelled) return;
        // Takes what arrived since the last readyRead. This may itself set tooLarge, so the flag
        // is tested only afterwards.
        if (reply->isOpen() && reply->error() == QNetworkReply::NoError) gather();
        // With no HTTP status the value is 0, which fails the range test below.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A redirect may only have led to another http(s) address.
        if (state->tooLarge || reply->error() != QNetworkReply::NoError || status < 200 || status >= 300 ||
            !isDownloadable(reply->url())) {
            deliver(QImage());
            return;
        }
        // Decoding a large picture takes longer than a frame.
        QThreadPool::globalInstance()->start([bytes = std::move(state->body), deliver, maxDecodedBytes]() mutable {
            QImage image = decodeBounded(bytes, maxDecodedBytes);
            // Frees the encoded bytes before the image waits in the queue.
            bytes = QByteArray();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [deliver = std::move(deliver), image = std::move(image)]() mutable {
                    deliver(std::move(image));
                },
                Qt::QueuedConnection);
        });
    });
}

NetworkImage::NetworkImage(const QString& url, double radius, int maxHeight, QWidget* parent)
    : QWidget(parent), url_(url), radius_(radius), maxHeight_(maxHeight) {
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ui::setAccessibleRole(this, QAccessible::Graphic);
    // Strict parsing leaves a malformed address invalid, which ends as a failed status like any
    // other refusal.
    ImageDownloader::instance().fetch(QUrl(url, QUrl::StrictMode), this, [this](QImage image) {
        image_ = std::move(image);
        status_ = image_.isNull() ? Status::failed : Status::loaded;
        // The height depends on the picture, so the layout has to ask again; in a LazyColumn row
        // this leads to the row being measured anew.
        updateGeometry();
        update();
        Q_EMIT statusChanged();
    });
}

// Fills the width, enlarging small pictures too, unless that passes a positive maxHeight_; then
// the height is capped and the width follows. An 800 x 600 picture at width 400 would be 300 high;
// with a cap of 200 it becomes about 266.7 x 200.
QSizeF NetworkImage::pictureSizeFor(int width) const {
    if (image_.isNull() || width <= 0) return {};
    const double ratio = double(image_.height()) / std::max(1, image_.width());
    double w = width, h = width * ratio;
    if (maxHeight_ > 0 && h > maxHeight_) {
        h = maxHeight_;
        w = h / ratio;
    }
    return {w, h};
}

// Rounded up so a fractional last row isn't cut off: 133.2 gives 134. Without a picture the size
// is a default QSizeF, so this returns -1.
int NetworkImage::heightForWidth(int width) const { return int(std::ceil(pictureSizeFor(width).height())); }

QSize NetworkImage::sizeHint() const { return {400, heightForWidth(400)}; }

void NetworkImage::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Centred in the width, from the top.
    const QSizeF size = pictureSizeFor(width());
    const QRectF r((width() - size.width()) / 2.0, 0, size.width(), size.height());
    p.setClipPath(roundedPath(r, radius_));
    p.drawImage(r, image_);
}

}  // namespace ui
