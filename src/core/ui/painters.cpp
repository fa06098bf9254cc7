#include "core/ui/painters.h"

#include <QCache>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPaintDevice>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>

namespace ui {

QPointF alignedPoint(const QRectF& r, QPointF a) {
    return {r.center().x() + a.x() * r.width() / 2, r.center().y() + a.y() * r.height() / 2};
}

QLinearGradient linearGradient(const QRectF& rect, const QColor& from, const QColor& to, QPointF begin, QPointF end) {
    QLinearGradient g(alignedPoint(rect, begin), alignedPoint(rect, end));
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}

QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QLinearGradient brandGradient(const QRectF& rect, QPointF begin, QPointF end) {
    return linearGradient(rect, palette::gradientStart, palette::violet, begin, end);
}

QPainterPath roundedPath(const QRectF& rect, double radius) {
    QPainterPath path;
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    if (r <= 0) path.addRect(rect);
    else path.addRoundedRect(rect, r, r);
    return path;
}

// ---- shadows ----

namespace {

double sigmaOf(double blur) { return blur > 0 ? blur * 0.57735 + 0.5 : 0; }

// Three box blurs in a row approximate a Gaussian of `sigma`.
std::array<int, 3> boxesFor(double sigma) {
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const double m = std::round((12 * sigma * sigma - 3 * lower * lower - 12 * lower - 9) / (-4 * lower - 4));
    std::array<int, 3> sizes{};
    for (int i = 0; i < 3; ++i) sizes[size_t(i)] = i < m ? lower : upper;
    return sizes;
}

// One box blur of radius r over rows (horizontal) or columns of an alpha plane.
void boxBlur(std::vector<uchar>& src, std::vector<uchar>& dst, int w, int h, int r, bool horizontal) {
    const int lines = horizontal ? h : w;
    const int len = horizontal ? w : h;
    const int step = horizontal ? 1 : w;
    const int stride = horizontal ? w : 1;
    const double scale = 1.0 / (2 * r + 1);
    for (int line = 0; line < lines; ++line) {
        const uchar* in = src.data() + line * stride;
        uchar* out = dst.data() + line * stride;
        auto at = [&](int i) -> int { return (i < 0 || i >= len) ? 0 : in[i * step]; };
        int sum = 0;
        for (int i = -r; i <= r; ++i) sum += at(i);
        for (int i = 0; i < len; ++i) {
            out[i * step] = uchar(std::lround(sum * scale));
            sum += at(i + r + 1) - at(i - r);
        }
    }
}

struct ShadowImage {
    QImage image;
    QPointF origin;  // top left of the image relative to the shape's top left
};

QCache<QString, ShadowImage>& cache() {
    static QCache<QString, ShadowImage> c(48 * 1024 * 1024);  // bytes
    return c;
}

ShadowImage* shadowImage(QSizeF size, double radius, const BoxShadow& s, double dpr) {
    const QString key = QStringLiteral("%1x%2 r%3 b%4 s%5 c%6 d%7")
                            .arg(size.width(), 0, 'f', 2).arg(size.height(), 0, 'f', 2)
                            .arg(radius, 0, 'f', 2).arg(s.blur, 0, 'f', 2).arg(s.spread, 0, 'f', 2)
                            .arg(s.color.rgba(), 0, 16).arg(dpr, 0, 'f', 2);
    if (ShadowImage* hit = cache().object(key)) return hit;

    const double sigma = sigmaOf(s.blur);
    const double pad = std::ceil(3 * sigma) + std::max(0.0, s.spread) + 1;
    const QSizeF logical(size.width() + 2 * pad, size.height() + 2 * pad);
    const int w = std::max(1, int(std::ceil(logical.width() * dpr)));
    const int h = std::max(1, int(std::ceil(logical.height() * dpr)));

    QImage mask(w, h, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter mp(&mask);
        mp.setRenderHint(QPainter::Antialiasing);
        mp.scale(dpr, dpr);
        const QRectF shape = QRectF(QPointF(pad, pad), size).adjusted(-s.spread, -s.spread, s.spread, s.spread);
        mp.fillPath(roundedPath(shape, radius + (radius > 0 ? s.spread : 0)), Qt::black);
    }
    if (sigma > 0) {
        std::vector<uchar> a(size_t(w) * h), b(size_t(w) * h);
        for (int y = 0; y < h; ++y) std::copy_n(mask.constScanLine(y), w, a.data() + size_t(y) * w);
        for (int box : boxesFor(sigma * dpr)) {
            const int r = (box - 1) / 2;
            boxBlur(a, b, w, h, r, true);
            boxBlur(b, a, w, h, r, false);
        }
        for (int y = 0; y < h; ++y) std::copy_n(a.data() + size_t(y) * w, w, mask.scanLine(y));
    }

    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    const QRgb colour = s.color.rgba();
    const int ca = qAlpha(colour);
    for (int y = 0; y < h; ++y) {
        const uchar* m = mask.constScanLine(y);
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int alpha = m[x] * ca / 255;
            line[x] = qPremultiply(qRgba(qRed(colour), qGreen(colour), qBlue(colour), alpha));
        }
    }
    out.setDevicePixelRatio(dpr);

    auto* made = new ShadowImage{out, QPointF(-pad, -pad) + s.offset};
    const qsizetype cost = qsizetype(out.sizeInBytes());
    if (!cache().insert(key, made, cost)) return nullptr;  // larger than the whole cache
    return cache().object(key);
}

}  // namespace

void paintShadow(QPainter& p, const QRectF& rect, double radius, const BoxShadow& shadow) {
    if (shadow.color.alpha() == 0 || rect.isEmpty()) return;
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // Beyond its corners a shadow is the same all along each edge: a large
    // shape's shadow is a small one's corners with its middle stretched, so
    // its cost does not grow with the shape (a card around a long list is
    // millions of pixels tall, and its image would not fit any cache).
    const double reach = radius + std::abs(shadow.spread) + std::ceil(3 * sigmaOf(shadow.blur)) + 2;
    const double small = 2 * reach + 4;
    const bool wide = rect.width() > small, tall = rect.height() > small;
    const QSizeF made(wide ? small : rect.width(), tall ? small : rect.height());
    ShadowImage* img = shadowImage(made, radius, shadow, dpr);
    if (!img) return;
    if (!wide && !tall) {
        p.drawImage(rect.topLeft() + img->origin, img->image);
        return;
    }
    // The image in logical units, cut three by three: the middle pieces are
    // two or three pixels of the uniform middle, stretched to the shape's length.
    const double iw = img->image.width() / dpr, ih = img->image.height() / dpr;
    // Cut at whole pixels, so that the pieces are copied as they are.
    const double cutX = wide ? std::floor(img->image.width() / 2.0) / dpr - 1 : 0;
    const double cutY = tall ? std::floor(img->image.height() / 2.0) / dpr - 1 : 0;
    const double sx[4] = {0, cutX, iw - cutX, iw};
    const double sy[4] = {0, cutY, ih - cutY, ih};
    const QPointF at = rect.topLeft() + img->origin;
    const double tw = iw + rect.width() - made.width(), th = ih + rect.height() - made.height();
    const double tx[4] = {at.x(), at.x() + cutX, at.x() + tw - cutX, at.x() + tw};
    const double ty[4] = {at.y(), at.y() + cutY, at.y() + th - cutY, at.y() + th};
    // The stretched pieces repeat one colour along their length, so they
    // are copied, not filtered; the middle of a large shape is one colour
    // throughout and is filled as such (a filtered stretch of it costs a
    // full blend per pixel of what is often the whole window).
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const QRectF target(tx[i], ty[j], tx[i + 1] - tx[i], ty[j + 1] - ty[j]);
            const QRectF source(sx[i] * dpr, sy[j] * dpr, (sx[i + 1] - sx[i]) * dpr, (sy[j + 1] - sy[j]) * dpr);
            if (target.isEmpty() || source.isEmpty()) continue;
            if (i == 1 && j == 1 && wide && tall) {
                const QRgb middle = img->image.pixel(img->image.width() / 2, img->image.height() / 2);
                if (qAlpha(middle)) fillPlain(p, target, QColor::fromRgba(qUnpremultiply(middle)));
                continue;
            }
            paintStretched(p, target, img->image, source);
        }
}

namespace {

// Whole device pixels in painter coordinates: a painter that only moves by them.
bool movesByWholePixels(const QPainter& p) {
    const QTransform& device = p.deviceTransform();
    return device.type() <= QTransform::TxTranslate && device.dx() == std::floor(device.dx()) &&
           device.dy() == std::floor(device.dy()) && p.compositionMode() == QPainter::CompositionMode_SourceOver;
}

// A device-aligned rectangle: the pixels whose centres `r` covers.
QRect pixelsOf(const QRectF& r) {
    const auto at = [](double v) { return int(std::floor(v + 0.5)); };  // as Qt rounds a copy's edges
    return QRect(at(r.left()), at(r.top()), at(r.right()) - at(r.left()), at(r.bottom()) - at(r.top()));
}

constexpr int kTile = 256;

// What of `target` lies within the painter's clip and, on an image, the
// image. (A widget's painter names the widget as its device, and the paint
// event's region maps apart where a widget is rendered on its own, so a
// widget that may be far larger than what it shows clips to its paint
// event's rectangle.)
QRect shownPart(QPainter& p, const QRect& target) {
    QRect shown = target;
    if (p.hasClipping()) shown &= p.clipBoundingRect().toAlignedRect();
    if (const QPaintDevice* device = p.device(); device && device->devType() == QInternal::Image)
        shown &= QRect(0, 0, device->width(), device->height())
                     .translated(-int(p.deviceTransform().dx()), -int(p.deviceTransform().dy()));
    return shown;
}

// Copies `tile` unscaled over `target`, the last column and row cut; only
// the copies within the clip (a card around a long list is millions of pixels tall).
void copyTiled(QPainter& p, const QRect& target, const QImage& tile) {
    const QRect shown = shownPart(p, target);
    if (shown.isEmpty()) return;
    const int tw = tile.width(), th = tile.height();
    const int x0 = target.left() + (shown.left() - target.left()) / tw * tw;
    const int y0 = target.top() + (shown.top() - target.top()) / th * th;
    for (int y = y0; y <= shown.bottom(); y += th) {
        const int h = std::min(th, target.bottom() + 1 - y);
        for (int x = x0; x <= shown.right(); x += tw) {
            const int w = std::min(tw, target.right() + 1 - x);
            p.drawImage(QRect(x, y, w, h), tile, QRect(0, 0, w, h));
        }
    }
}

// The tile kept under `key`, made by `make` on a transparent image of
// `size` the first time; nothing when it would not fit the cache.
const QImage* keptTile(const QString& key, QSize size, const std::function<void(QImage&)>& make) {
    static QCache<QString, QImage> tiles(8 * 1024 * 1024);  // bytes
    if (const QImage* kept = tiles.object(key)) return kept;
    auto made = std::make_unique<QImage>(size, QImage::Format_ARGB32_Premultiplied);
    made->fill(Qt::transparent);
    make(*made);
    const qsizetype cost = made->sizeInBytes();
    return tiles.insert(key, made.release(), cost) ? tiles.object(key) : nullptr;
}

// drawImage unfiltered.
void drawUnfiltered(QPainter& p, const QRectF& target, const QImage& image, const QRectF& source) {
    const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(target, image, source);
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

}  // namespace

void paintStretched(QPainter& p, const QRectF& target, const QImage& image, const QRectF& exact) {
    if (target.isEmpty() || exact.isEmpty()) return;
    const QRect source = exact.toAlignedRect();
    if (!movesByWholePixels(p) || image.devicePixelRatio() != 1.0 || QRectF(source) != exact) {
        drawUnfiltered(p, target, image, exact);
        return;
    }
    const QRect to = pixelsOf(target);
    if (to.isEmpty()) return;
    if (to.size() == source.size()) {
        p.drawImage(to, image, source);
        return;
    }
    const QSize size(to.width() > source.width() ? std::max(kTile, source.width()) : source.width(),
                     to.height() > source.height() ? std::max(kTile, source.height()) : source.height());
    const QString key = QStringLiteral("%1 %2,%3 %4x%5 %6x%7")
                            .arg(image.cacheKey()).arg(source.x()).arg(source.y()).arg(source.width())
                            .arg(source.height()).arg(size.width()).arg(size.height());
    const QImage* tile = keptTile(key, size, [&](QImage& made) {
        QPainter tp(&made);
        tp.setCompositionMode(QPainter::CompositionMode_Source);
        tp.drawImage(made.rect(), image, source);
    });
    if (tile) copyTiled(p, to, *tile);
    else drawUnfiltered(p, target, image, source);
}

void fillPlain(QPainter& p, const QRectF& target, const QColor& color) {
    if (color.alpha() == 255 || !movesByWholePixels(p)) {
        p.fillRect(target, color);
        return;
    }
    if (color.alpha() == 0) return;
    const QImage* tile = keptTile(QStringLiteral("fill %1").arg(color.rgba(), 0, 16), QSize(kTile, kTile),
                                  [&](QImage& made) { made.fill(color); });
    if (!tile) {
        p.fillRect(target, color);
        return;
    }
    if (const QRect to = pixelsOf(target); !to.isEmpty()) copyTiled(p, to, *tile);
}

void paintCached(QPainter& p, const QRect& area, const QString& key, const std::function<void(QPainter&)>& paint) {
    if (area.isEmpty()) return;
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    if (!movesByWholePixels(p) || dpr != std::floor(dpr)) {
        paint(p);
        return;
    }
    static QCache<QString, QImage> images(16 * 1024 * 1024);  // bytes
    const QString full = QStringLiteral("%1 %2x%3 d%4 h%5").arg(key).arg(area.width()).arg(area.height()).arg(dpr)
                             .arg(int(p.renderHints()));
    QImage* image = images.object(full);
    if (!image) {
        auto made = std::make_unique<QImage>(area.size() * dpr, QImage::Format_ARGB32_Premultiplied);
        made->setDevicePixelRatio(dpr);
        made->fill(Qt::transparent);
        {
            QPainter ip(made.get());
            ip.setRenderHints(p.renderHints());
            ip.translate(-area.topLeft());
            paint(ip);
        }
        const qsizetype cost = made->sizeInBytes();
        image = made.release();
        if (!images.insert(full, image, cost)) {  // larger than the whole cache
            paint(p);
            return;
        }
    }
    p.drawImage(area.topLeft(), *image);
}

void paintShadows(QPainter& p, const QRectF& rect, double radius, const std::vector<BoxShadow>& shadows) {
    for (const BoxShadow& s : shadows) paintShadow(p, rect, radius, s);
}

QMarginsF shadowExtent(const BoxShadow& s) {
    const double reach = std::ceil(3 * sigmaOf(s.blur)) + std::max(0.0, s.spread);
    return {std::max(0.0, reach - s.offset.x()), std::max(0.0, reach - s.offset.y()),
            std::max(0.0, reach + s.offset.x()), std::max(0.0, reach + s.offset.y())};
}

int shadowCacheSize() { return int(cache().count()); }
void clearShadowCache() { cache().clear(); }

// ---- shapes ----

namespace {

void drawRoundedRect(QPainter& p, const QRectF& rect, double radius, const QBrush& fill, const QColor& border,
                     double borderWidth) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(roundedPath(rect, radius));
    if (border.isValid() && border.alpha() > 0 && borderWidth > 0) {
        const double half = borderWidth / 2;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(border, borderWidth));
        p.drawPath(roundedPath(rect.adjusted(half, half, -half, -half), std::max(0.0, radius - half)));
    }
    p.restore();
}

}  // namespace

double placeInPixel(double v) {
    const double f = std::round((v - std::floor(v)) * 4096) / 4096;
    return f >= 1 ? 0 : f;
}

void paintRoundedRect(QPainter& p, const QRectF& rect, double radius, const QBrush& fill, const QColor& border,
                      double borderWidth) {
    // Pills, chips, buttons and avatars: an antialiased fill of their outline
    // is split over Qt's thread pool once it has a hundred lines or so, while
    // a copy of the same shape goes straight.
    constexpr double kCachedArea = 256.0 * 256.0;
    const bool plain = fill.style() == Qt::SolidPattern || fill.style() == Qt::NoBrush;
    if (!plain || rect.isEmpty() || rect.width() * rect.height() > kCachedArea || !movesByWholePixels(p)) {
        drawRoundedRect(p, rect, radius, fill, border, borderWidth);
        return;
    }
    // The key names the shape's place within a pixel: the rest is a copy.
    const QString key = QStringLiteral("rr %1 %2 %3 %4 %5 %6 %7 %8")
                            .arg(placeInPixel(rect.left())).arg(placeInPixel(rect.top()))
                            .arg(rect.width(), 0, 'f', 3).arg(rect.height(), 0, 'f', 3).arg(radius, 0, 'f', 3)
                            .arg(fill.style() == Qt::NoBrush ? 0u : fill.color().rgba(), 0, 16)
                            .arg(border.isValid() ? border.rgba() : 0u, 0, 16)
                            .arg(borderWidth, 0, 'f', 3);
    paintCached(p, rect.toAlignedRect(), key,
                [&](QPainter& ip) { drawRoundedRect(ip, rect, radius, fill, border, borderWidth); });
}

void paintCard(QPainter& p, const QRectF& rect, const ThemeData& theme) {
    paintRoundedRect(p, rect, theme.card.radius, theme.card.color, theme.card.borderColor, theme.card.borderWidth);
}

void paintPill(QPainter& p, const QRectF& rect, const QBrush& fill, const QColor& border, double borderWidth) {
    paintRoundedRect(p, rect, rect.height() / 2, fill, border, border.isValid() ? borderWidth : 0);
}

QColor focusRingColor(const ThemeData& theme) {
    return theme.colors.primary.isValid() ? theme.colors.primary : palette::accent;
}

void paintFocusRing(QPainter& p, const QRectF& rect, double radius, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color, 2));
    const QRectF ring = rect.adjusted(-1, -1, 1, 1);
    p.drawPath(roundedPath(ring, radius > 0 ? radius + 1 : 0));
    p.restore();
}

// ---- ripple ----

namespace {
QElapsedTimer& monotonic() {
    static QElapsedTimer t = [] { QElapsedTimer e; e.start(); return e; }();
    return t;
}
}  // namespace

Ripple::Ripple(QWidget* host) : QObject(host), host_(host), clock_(new QVariantAnimation(this)) {
    // The animation is only a frame clock; the splashes keep their own times.
    clock_->setStartValue(0.0);
    clock_->setEndValue(1.0);
    clock_->setDuration(1000);
    clock_->setLoopCount(-1);
    connect(clock_, &QVariantAnimation::valueChanged, this, &Ripple::tick);
}

Ripple::~Ripple() = default;

qint64 Ripple::nowMs() const { return monotonic().elapsed(); }

void Ripple::press(QPointF center, const QRectF& bounds) {
    double far = 0;
    for (QPointF corner : {bounds.topLeft(), bounds.topRight(), bounds.bottomLeft(), bounds.bottomRight()})
        far = std::max(far, std::hypot(corner.x() - center.x(), corner.y() - center.y()));
    // Only the newest splash may still be held; older ones fade.
    release();
    splashes_.push_back({center, far, nowMs(), -1});
    if (clock_->state() != QAbstractAnimation::Running) clock_->start();
    host_->update();
}

void Ripple::release() {
    const qint64 now = nowMs();
    for (Splash& s : splashes_)
        if (s.releasedMs < 0) s.releasedMs = std::max(now, s.startedMs + growMs / 2);
    host_->update();
}

void Ripple::splash(QPointF center, const QRectF& bounds) {
    press(center, bounds);
    release();
}

void Ripple::cancel() {
    splashes_.clear();
    clock_->stop();
    host_->update();
}

void Ripple::tick() {
    const qint64 now = nowMs();
    splashes_.erase(std::remove_if(splashes_.begin(), splashes_.end(),
                                   [&](const Splash& s) { return s.releasedMs >= 0 && now - s.releasedMs > fadeMs; }),
                    splashes_.end());
    if (splashes_.empty()) clock_->stop();
    host_->update();
}

void Ripple::paint(QPainter& p, const QPainterPath& clip, const QColor& color) const {
    if (splashes_.empty()) return;
    const qint64 now = nowMs();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipPath(clip, Qt::IntersectClip);
    p.setPen(Qt::NoPen);
    for (const Splash& s : splashes_) {
        const double grow = std::clamp(double(now - s.startedMs) / growMs, 0.0, 1.0);
        const double eased = 1 - (1 - grow) * (1 - grow);
        double opacity = 1;
        if (s.releasedMs >= 0) opacity = 1 - std::clamp(double(now - s.releasedMs) / fadeMs, 0.0, 1.0);
        QColor c = color;
        c.setAlphaF(float(c.alphaF() * opacity));
        p.setBrush(c);
        const double r = s.maxRadius * (0.3 + 0.7 * eased);
        p.drawEllipse(s.center, r, r);
    }
    p.restore();
}

}  // namespace ui

namespace ui {

QFont fittedFont(QFont font, const QString& text, double maxWidth) {
    if (text.isEmpty() || maxWidth <= 0) return font;
    const double wide = QFontMetricsF(font).horizontalAdvance(text);
    if (wide <= maxWidth) return font;
    const int px = font.pixelSize() > 0 ? font.pixelSize() : int(std::lround(font.pointSizeF()));
    font.setPixelSize(std::max(1, int(std::floor(px * maxWidth / wide))));
    return font;
}

}  // namespace ui
