#include "features/splash/presentation/widgets/lottie_view.h"

#include <QFile>
#include <QPainter>
#include <QTimer>

#include <rlottie.h>

#include <cmath>

namespace {

std::unique_ptr<rlottie::Animation> loadAnimation(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray data = file.readAll();
    if (data.isEmpty()) return nullptr;
    // Not cached by rlottie: the view owns its one model.
    std::unique_ptr<rlottie::Animation> a =
        rlottie::Animation::loadFromData(std::string(data.constData(), size_t(data.size())), path.toStdString(), "",
                                         false);
    if (!a) return nullptr;
    size_t w = 0, h = 0;
    a->size(w, h);
    const double fr = a->frameRate();
    if (a->totalFrame() == 0 || w == 0 || h == 0 || !(fr > 0) || !std::isfinite(fr)) return nullptr;
    return a;
}

}  // namespace

LottieView::LottieView(const QString& path, const QSize& size, QWidget* parent)
    : QWidget(parent), size_(size), animation_(loadAnimation(path)) {
    setFixedSize(size_);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!animation_) return;
    timer_ = new QTimer(this);
    // One wake-up per frame of the animation, not per display refresh.
    timer_->setInterval(std::max(1, int(std::lround(1000.0 / frameRate()))));
    connect(timer_, &QTimer::timeout, this, &LottieView::tick);
}

LottieView::~LottieView() = default;

double LottieView::frameRate() const { return animation_ ? animation_->frameRate() : 0; }
int LottieView::frameCount() const { return animation_ ? int(animation_->totalFrame()) : 0; }

void LottieView::showEvent(QShowEvent*) {
    if (!timer_) return;
    clock_.start();
    timer_->start();
}

void LottieView::hideEvent(QHideEvent*) {
    if (!timer_) return;
    if (clock_.isValid()) elapsedBeforeMs_ += clock_.elapsed();
    clock_.invalidate();
    timer_->stop();
}

void LottieView::tick() {
    const qint64 played = elapsedBeforeMs_ + (clock_.isValid() ? clock_.elapsed() : 0);
    const int frame = int(qint64(std::floor(double(played) * frameRate() / 1000.0)) % frameCount());
    if (frame == frame_) return;
    frame_ = frame;
    update();
}

void LottieView::paintEvent(QPaintEvent*) {
    if (!animation_) return;
    const qreal dpr = devicePixelRatioF();
    const QSize pixels(int(std::ceil(size_.width() * dpr)), int(std::ceil(size_.height() * dpr)));
    if (image_.size() != pixels) {
        image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        rendered_ = -1;
    }
    if (rendered_ != frame_) {
        image_.fill(Qt::transparent);
        rlottie::Surface surface(reinterpret_cast<uint32_t*>(image_.bits()), size_t(pixels.width()),
                                 size_t(pixels.height()), size_t(image_.bytesPerLine()));
        animation_->renderSync(size_t(frame_), surface);
        rendered_ = frame_;
    }
    image_.setDevicePixelRatio(dpr);
    QPainter p(this);
    p.drawImage(QPointF(0, 0), image_);
    ++framesDrawn_;
    Q_EMIT frameDrawn(frame_);
}
