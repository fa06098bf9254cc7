#include "features/splash/presentation/widgets/lottie_view.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLibrary>
#include <QPainter>
#include <QTimer>

#include <rlottie_capi.h>

#include <cmath>

namespace {

// rlottie, loaded while some view has frames left to render. Its rasteriser
// keeps a pool of threads (one per core) from first use until the library is
// unloaded, so it is opened by name instead of being linked.
struct Rlottie {
    decltype(&lottie_animation_from_data) fromData = nullptr;
    decltype(&lottie_animation_destroy) destroy = nullptr;
    decltype(&lottie_animation_get_size) size = nullptr;
    decltype(&lottie_animation_get_totalframe) totalFrame = nullptr;
    decltype(&lottie_animation_get_framerate) frameRate = nullptr;
    decltype(&lottie_animation_render) render = nullptr;
};

Rlottie api;
int users = 0;

QLibrary& library() {
    static QLibrary lib(QStringLiteral(QUORVIN_RLOTTIE_LIBRARY));
    return lib;
}

template <class F>
bool resolve(F& f, const char* name) {
    f = reinterpret_cast<F>(library().resolve(name));
    return f != nullptr;
}

bool acquire() {
    if (users == 0) {
        if (!library().load()) return false;
        const bool ok = resolve(api.fromData, "lottie_animation_from_data") &&
                        resolve(api.destroy, "lottie_animation_destroy") &&
                        resolve(api.size, "lottie_animation_get_size") &&
                        resolve(api.totalFrame, "lottie_animation_get_totalframe") &&
                        resolve(api.frameRate, "lottie_animation_get_framerate") &&
                        resolve(api.render, "lottie_animation_render");
        if (!ok) {
            api = {};
            library().unload();
            return false;
        }
    }
    ++users;
    return true;
}

void release() {
    if (users == 0 || --users > 0) return;
    api = {};
    library().unload();
}

}  // namespace

bool LottieView::rendererLoaded() { return users > 0; }

LottieView::LottieView(const QString& path, const QSize& size, QWidget* parent) : QWidget(parent), size_(size) {
    setFixedSize(size_);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) data_ = file.readAll();
    // rlottie keeps parsed models by key: the content names itself, so two
    // files never share a model and one file is parsed once.
    key_ = QString::fromLatin1(QCryptographicHash::hash(data_, QCryptographicHash::Sha1).toHex());
    if (data_.isEmpty() || !openRenderer()) return;
    size_t w = 0, h = 0;
    api.size(animation_, &w, &h);
    const double fr = api.frameRate(animation_);
    const size_t total = api.totalFrame(animation_);
    if (total == 0 || total > 100000 || w == 0 || h == 0 || !(fr > 0) || !std::isfinite(fr)) {
        closeRenderer();
        data_.clear();
        return;
    }
    frameRate_ = fr;
    frameCount_ = int(total);
    frames_.resize(size_t(frameCount_));
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &LottieView::tick);
}

LottieView::~LottieView() { closeRenderer(); }

bool LottieView::openRenderer() {
    if (animation_) return true;
    if (!acquire()) return false;
    const QByteArray text = data_ + '\0';
    animation_ = api.fromData(text.constData(), key_.toLatin1().constData(), "");
    if (!animation_) release();
    return animation_ != nullptr;
}

void LottieView::closeRenderer() {
    if (!animation_) return;
    api.destroy(animation_);
    animation_ = nullptr;
    release();
}

qint64 LottieView::playedMs() const { return elapsedBeforeMs_ + (clock_.isValid() ? clock_.elapsed() : 0); }

void LottieView::showEvent(QShowEvent*) {
    if (!timer_) return;
    clock_.start();
    scheduleNext();
}

void LottieView::hideEvent(QHideEvent*) {
    if (!timer_) return;
    elapsedBeforeMs_ = playedMs();
    clock_.invalidate();
    timer_->stop();
}

// Wakes at the start of the next frame, whatever the last one cost.
void LottieView::scheduleNext() {
    const qint64 next = shownIndex_ + 1;
    const qint64 at = qint64(std::ceil(double(next) * 1000.0 / frameRate_));
    timer_->start(int(std::clamp<qint64>(at - playedMs(), 0, 1000)));
}

void LottieView::tick() {
    // The frame due now; one that comes early still moves on by one.
    qint64 index = qint64(std::floor(double(playedMs()) * frameRate_ / 1000.0));
    if (index <= shownIndex_) index = shownIndex_ + 1;
    shownIndex_ = index;
    frame_ = int(index % frameCount_);
    update();
    scheduleNext();
}

void LottieView::paintEvent(QPaintEvent*) {
    if (!isLoaded()) return;
    const qreal dpr = devicePixelRatioF();
    const QSize pixels(int(std::ceil(size_.width() * dpr)), int(std::ceil(size_.height() * dpr)));
    if (pixels != frameSize_) {
        // Another pixel ratio: every frame is rendered again at it.
        frames_.assign(frames_.size(), QImage());
        kept_ = 0;
        frameSize_ = pixels;
    }
    QImage& image = frames_[size_t(frame_)];
    if (image.isNull() && openRenderer()) {
        image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        api.render(animation_, size_t(frame_), reinterpret_cast<uint32_t*>(image.bits()), size_t(pixels.width()),
                   size_t(pixels.height()), size_t(image.bytesPerLine()));
        image.setDevicePixelRatio(dpr);
        ++framesRendered_;
        // Every frame kept: rlottie is no longer needed.
        if (++kept_ == frameCount_) closeRenderer();
    }
    if (image.isNull()) return;
    QPainter p(this);
    p.drawImage(QPointF(0, 0), image);
    ++framesDrawn_;
    Q_EMIT frameDrawn(frame_);
}
