#include "core/ui/network_image.h"

#include "core/app/quorvin_app.h"
#include "core/ui/accessible.h"
#include "core/ui/painters.h"

#include <QAccessible>
#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace ui {

ImageDownloader::ImageDownloader() = default;
ImageDownloader::~ImageDownloader() = default;

std::shared_ptr<ImageDownloader> ImageDownloader::createDefault() { return std::make_shared<ImageDownloader>(); }

ImageDownloader& ImageDownloader::instance() { return QuorvinApp::current().get<ImageDownloader>(); }

bool ImageDownloader::isDownloadable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

void ImageDownloader::fetch(const QUrl& url, QObject* context, std::function<void(QImage)> done) {
    QPointer<QObject> alive(context);
    auto deliver = [alive, done = std::move(done)](QImage image) {
        if (alive && done) done(std::move(image));
    };
    if (!isDownloadable(url)) {
        QTimer::singleShot(0, [deliver] { deliver(QImage()); });
        return;
    }
    if (!manager_) manager_ = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(url);
    // Nothing is kept between pictures, nor sent with them.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = manager_->get(request);
    // A closed screen stops its download; the abort's own finished() must not
    // reach a context that is half destroyed.
    auto cancelled = std::make_shared<bool>(false);
    if (context)
        QObject::connect(context, &QObject::destroyed, reply, [reply, cancelled] {
            *cancelled = true;
            reply->abort();
        });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, deliver, cancelled] {
        reply->deleteLater();
        if (*cancelled) return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300) {
            deliver(QImage());
            return;
        }
        // A redirect may only have led to another http(s) address.
        if (!isDownloadable(reply->url())) {
            deliver(QImage());
            return;
        }
        QByteArray bytes = reply->readAll();
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        deliver(reader.read());
    });
}

NetworkImage::NetworkImage(const QString& url, double radius, int maxHeight, QWidget* parent)
    : QWidget(parent), url_(url), radius_(radius), maxHeight_(maxHeight) {
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ui::setAccessibleRole(this, QAccessible::Graphic);
    ImageDownloader::instance().fetch(QUrl(url, QUrl::StrictMode), this, [this](QImage image) {
        image_ = std::move(image);
        status_ = image_.isNull() ? Status::failed : Status::loaded;
        updateGeometry();
        update();
        Q_EMIT statusChanged();
    });
}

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

QRectF NetworkImage::pictureRect() const {
    const QSizeF s = pictureSizeFor(width());
    return QRectF((width() - s.width()) / 2.0, 0, s.width(), s.height());
}

int NetworkImage::heightForWidth(int width) const { return int(std::ceil(pictureSizeFor(width).height())); }

QSize NetworkImage::sizeHint() const { return {400, heightForWidth(400)}; }

void NetworkImage::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF r = pictureRect();
    p.setClipPath(roundedPath(r, radius_));
    p.drawImage(r, image_);
}

}  // namespace ui
