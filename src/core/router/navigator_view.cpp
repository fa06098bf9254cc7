#include "core/router/navigator_view.h"

#include "core/app/in_parallel.h"
#include "core/ui/focus_keeper.h"

#include <QApplication>
#include <QBackingStore>
#include <QEasingCurve>
#include <QPaintEngine>
#include <QPainter>
#include <QResizeEvent>
#include <QVariantAnimation>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

HeroFinder& heroFinder() {
    static HeroFinder finder;
    return finder;
}

// The toolkit's "fast out, extra slow in" curve of the zoom transition.
QEasingCurve zoomScaleCurve() {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.05, 0.0), QPointF(0.133333, 0.06), QPointF(0.166666, 0.4));
    c.addCubicBezierSegment(QPointF(0.208333, 0.82), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    return c;
}

QEasingCurve fastOutSlowIn() {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    return c;
}

double interval(double t, double begin, double end) {
    return std::clamp((t - begin) / (end - begin), 0.0, 1.0);
}

double easeOutCubic(double t) {
    const double u = 1.0 - t;
    return 1.0 - u * u * u;
}

// Hides the page going away. Focus inside it goes to the first control of the
// page that replaced it, in reading order, as when a window opens on a page:
// Qt would hand it to whatever follows in its chain, often a control halfway
// down the new page. A page that took the focus as it showed keeps it.
const char* const kLeaving = "quorvin.leaving";

void hideLeaving(QWidget* from, QWidget* page) {
    const bool focusLeaves = from->isAncestorOf(QApplication::focusWidget());
    from->hide();
    if (!focusLeaves) return;
    if (QWidget* first = ui::firstFocusableIn(page)) first->setFocus(Qt::OtherFocusReason);
}

// A page as it looks now. For a fade it is opaque, over the colour the
// overlay stands on, in RGB32, which the raster engine copies and blends onto
// the window's pixels without converting; a zoom's keeps what the page leaves
// unpainted transparent, as it is scaled over other pictures.
struct PagePicture {
    QImage image;
    bool opaque = false;
};

// `spare` when it is an RGB32 image of `size` no one else holds, a new one
// otherwise: a picture written into memory already in use spares the system
// handing out and clearing fresh pages for it.
QImage pictureBuffer(QSize size, qreal dpr, std::vector<QImage>& spares) {
    for (auto it = spares.begin(); it != spares.end(); ++it) {
        if (it->size() != size || it->format() != QImage::Format_RGB32 || !it->isDetached()) continue;
        QImage image = std::move(*it);
        spares.erase(it);
        image.setDevicePixelRatio(dpr);
        return image;
    }
    QImage image(size, QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    return image;
}

PagePicture picture(QWidget* page, const QColor& under, std::vector<QImage>& spares) {
    if (!under.isValid() || under.alpha() != 255) return {page->grab().toImage(), false};
    const qreal dpr = page->devicePixelRatio();
    QImage image = pictureBuffer(page->size() * dpr, dpr, spares);
    image.fill(under);
    page->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
    return {std::move(image), true};
}

// The page as the window shows it, copied from the image the window is
// painted into, where the platform paints into one: the page going away need
// not be painted again for its picture. Null where that image may not show
// the page alone and up to date: another widget over it, a part scrolled
// away, a native window in between, a scale that splits pixels.
QImage shownPicture(QWidget* page, std::vector<QImage>& spares) {
    QWidget* window = page->window();
    if (!page->isVisible() || window == page) return {};
    QWindow* handle = window->windowHandle();
    QBackingStore* store = window->backingStore();
    if (!handle || !handle->isExposed() || !store || !store->paintDevice() ||
        store->paintDevice()->devType() != QInternal::Image)
        return {};
    QRect inWindow(page->mapTo(window, QPoint(0, 0)), page->size());
    for (QWidget* w = page; w != window; w = w->parentWidget()) {
        QWidget* parent = w->parentWidget();
        if (!parent || w->windowHandle()) return {};
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!QRect(parent->mapTo(window, QPoint(0, 0)), parent->size()).contains(r)) return {};
        // Whatever is stacked over it in its parent would be in the copy.
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
            auto* s = qobject_cast<QWidget*>(siblings.at(i));
            if (s && !s->isWindow() && s->isVisible() && s->geometry().intersects(w->geometry())) return {};
        }
    }
    // What was asked to paint since the last frame is painted first.
    QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    const auto* screen = static_cast<const QImage*>(store->paintDevice());
    const qreal dpr = screen->devicePixelRatio();
    if (screen->format() != QImage::Format_RGB32 || dpr != page->devicePixelRatio()) return {};
    const QRectF device(QPointF(inWindow.topLeft()) * dpr, QSizeF(inWindow.size()) * dpr);
    const QRect pixels = device.toRect();
    if (QRectF(pixels) != device || !screen->rect().contains(pixels)) return {};
    QImage image = pictureBuffer(pixels.size(), dpr, spares);
    const qsizetype row = qsizetype(pixels.width()) * 4;
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(image.scanLine(y), screen->constScanLine(pixels.y() + y) + qsizetype(pixels.x()) * 4, size_t(row));
    return image;
}

// The tiles of `tile` device pixels where two pictures of one size differ,
// runs of them in a row of tiles joined, in logical pixels at `dpr`.
QRegion differingTiles(const QImage& a, const QImage& b, qreal dpr, int tile) {
    const int w = a.width(), h = a.height();
    const int bytes = a.depth() / 8;
    QRegion out;
    auto add = [&](int x0, int x1, int y0, int y1) {
        const QPointF tl = QPointF(x0, y0) / dpr, br = QPointF(x1, y1) / dpr;
        out += QRect(QPoint(int(std::floor(tl.x())), int(std::floor(tl.y()))),
                     QPoint(int(std::ceil(br.x())) - 1, int(std::ceil(br.y())) - 1));
    };
    for (int y0 = 0; y0 < h; y0 += tile) {
        const int y1 = std::min(h, y0 + tile);
        int run = -1;
        for (int x0 = 0; x0 < w; x0 += tile) {
            const int x1 = std::min(w, x0 + tile);
            bool differs = false;
            for (int y = y0; y < y1 && !differs; ++y)
                differs = std::memcmp(a.constScanLine(y) + x0 * bytes, b.constScanLine(y) + x0 * bytes,
                                      size_t(x1 - x0) * bytes) != 0;
            if (differs && run < 0) run = x0;
            if (!differs && run >= 0) {
                add(run, x0, y0, y1);
                run = -1;
            }
        }
        if (run >= 0) add(run, w, y0, y1);
    }
    return out;
}

// `n` bytes of `hi` at `a` / 255 over `lo` at (255 - a) / 255, rounded as
// the raster engine rounds its constant-opacity blend. In 16 bits, which the
// compiler turns into wide vector steps: a sum is at most 255 * 255, and the
// rounding adds less than 383 to it.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline void interpolate255(quint8* out, const quint8* hi, const quint8* lo, quint16 a, qsizetype n) {
    const quint16 b = quint16(255 - a);
    for (qsizetype i = 0; i < n; ++i) {
        const quint16 v = quint16(hi[i] * a + lo[i] * b);
        const quint16 r = quint16(v + (v >> 8) + 0x80);
        out[i] = quint8(r >> 8);
    }
}

// The same in twice as wide steps where the processor has them.
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__)
__attribute__((target("avx2"))) void interpolate255Avx2(quint8* out, const quint8* hi, const quint8* lo, quint16 a,
                                                        qsizetype n) {
    interpolate255(out, hi, lo, a, n);
}

void interpolateRow(quint8* out, const quint8* hi, const quint8* lo, quint16 a, qsizetype n) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) interpolate255Avx2(out, hi, lo, a, n);
    else interpolate255(out, hi, lo, a, n);
}
#else
void interpolateRow(quint8* out, const quint8* hi, const quint8* lo, quint16 a, qsizetype n) {
    interpolate255(out, hi, lo, a, n);
}
#endif

// A band's least share of a frame, in bytes.
constexpr qsizetype kBandBytes = 512 * 1024;

}  // namespace

bool mixPictures(QImage& target, QPoint at, const QImage& below, const QImage& above, double opacity,
                 const QRegion& region) {
    auto fits = [](const QImage& i) {
        return i.format() == QImage::Format_RGB32 || i.format() == QImage::Format_ARGB32_Premultiplied;
    };
    if (!fits(target) || below.format() != QImage::Format_RGB32 || above.format() != QImage::Format_RGB32 ||
        below.size() != above.size())
        return false;
    // As QPainter takes its opacity: in 256ths, then in 255ths for the blend.
    const int alpha256 = std::clamp(int(opacity * 256), 0, 256);
    const auto a = quint16((alpha256 * 255) >> 8);
    const QRect pictures = QRect(at, below.size()) & target.rect();
    struct Row {
        quint8* out;
        const quint8 *lo, *hi;
        qsizetype bytes;
    };
    std::vector<Row> rows;
    qsizetype total = 0;
    quint8* base = target.bits();  // detached here, on this thread
    const qsizetype stride = target.bytesPerLine();
    for (const QRect& r : region) {
        const QRect d = r & pictures;
        if (d.isEmpty()) continue;
        for (int y = d.top(); y <= d.bottom(); ++y) {
            const qsizetype from = qsizetype(d.left() - at.x()) * 4;
            rows.push_back({base + y * stride + d.left() * 4, below.constScanLine(y - at.y()) + from,
                            above.constScanLine(y - at.y()) + from, qsizetype(d.width()) * 4});
            total += rows.back().bytes;
        }
    }
    auto mix = [&rows, alpha256, a](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            const Row& r = rows[i];
            if (alpha256 == 256) std::memcpy(r.out, r.hi, size_t(r.bytes));
            else if (alpha256 == 0) std::memcpy(r.out, r.lo, size_t(r.bytes));
            else interpolateRow(r.out, r.hi, r.lo, a, r.bytes);
        }
    };
    // A large frame is shared out in bands, as the raster engine shares
    // out its large fills; this thread mixes every band no helper has begun.
    const int bands = int(std::clamp<qsizetype>(total / kBandBytes, 1, std::min(4, parallelThreads())));
    if (bands < 2) {
        mix(0, rows.size());
        return true;
    }
    const size_t per = (rows.size() + size_t(bands) - 1) / size_t(bands);
    inParallel(
        size_t(bands),
        [&mix, &rows, per](size_t b) {
            const size_t begin = std::min(rows.size(), b * per);
            mix(begin, std::min(rows.size(), begin + per));
            return true;
        },
        bands);
    return true;
}

// Paints both pages from snapshots while a transition runs; the real pages
// are hidden under it, so nothing relayouts mid-animation.
class NavigatorView::Overlay final : public QWidget {
public:
    Overlay(QWidget* parent, PagePicture from, PagePicture to, PageTransition kind, bool reverse,
            std::optional<HeroFlight> hero)
        : QWidget(parent), from_(std::move(from)), to_(std::move(to)), kind_(kind), reverse_(reverse),
          hero_(std::move(hero)) {
        // Outside where the pictures differ a fade's frame is the one on
        // screen: only that part is painted again.
        const QImage& a = from_.image;
        const QImage& b = to_.image;
        if (kind_ == PageTransition::fade && from_.opaque && to_.opaque && a.size() == b.size() &&
            a.format() == b.format() && a.devicePixelRatio() == b.devicePixelRatio())
            changed_ = differingTiles(a, b, a.devicePixelRatio(), kTile);
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Input waits until the new page is really shown.
        setAttribute(Qt::WA_NoMousePropagation);
        setFocusPolicy(Qt::StrongFocus);
    }

    // The pictures, for the next transition to write into; the overlay
    // paints nothing after.
    std::vector<QImage> takePictures() {
        std::vector<QImage> out;
        for (PagePicture* pic : {&from_, &to_})
            if (pic->opaque && !pic->image.isNull()) out.push_back(std::move(pic->image));
        from_ = to_ = PagePicture{};
        return out;
    }

    void setProgress(double t) {
        t_ = t;
        if (kind_ == PageTransition::fade && !hero_ && fadeFits()) {
            // A frame less than half a colour step from the one on screen
            // would look the same; the last one is painted all the same.
            const double a = fadeAlpha();
            if (std::abs(a - shownAlpha_) < kHalfStep && t < 1.0) return;
            update(changed_);
            return;
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        const double t = t_;
        if (kind_ == PageTransition::fade && fadeFits()) {
            // The pictures are opaque and the device's size: the page below
            // mixed with the page above is the whole frame.
            const QImage& below = reverse_ ? to_.image : from_.image;
            const QImage& above = reverse_ ? from_.image : to_.image;
            const double a = fadeAlpha();
            shownAlpha_ = a;
            // Where a picture is less than half a colour step, it is left out.
            const double opacity = a <= kHalfStep ? 0.0 : a >= 1.0 - kHalfStep ? 1.0 : a;
            if (mixOnDevice(p, below, above, opacity)) {
                finishFrame(p, t);
                return;
            }
            // Elsewhere a copy of the one and a blend of the other, each
            // rectangle asked for on its own: the raster engine blends a
            // rectangle clip line by line, a region span by span.
            for (const QRect& r : e->region()) {
                p.setClipRect(r);
                if (a < 1.0 - kHalfStep) {
                    p.setOpacity(1.0);
                    p.drawImage(QPoint(0, 0), below);
                }
                if (a > kHalfStep) {
                    p.setOpacity(a < 1.0 - kHalfStep ? a : 1.0);
                    p.drawImage(QPoint(0, 0), above);
                }
            }
            p.setClipping(false);
        } else {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.fillRect(rect(), palette().window());
            if (kind_ == PageTransition::fade) {
                if (!reverse_) {
                    drawPage(p, from_, 1.0, 1.0);
                    drawPage(p, to_, 1.0, easeOutCubic(t));
                } else {
                    drawPage(p, to_, 1.0, 1.0);
                    drawPage(p, from_, 1.0, easeOutCubic(1.0 - t));
                }
            } else {
                static const QEasingCurve scale = zoomScaleCurve();
                if (!reverse_) {
                    drawPage(p, from_, 1.0 + 0.05 * scale.valueForProgress(t), 1.0);
                    p.fillRect(rect(), QColor(0, 0, 0, int(255 * 0.6 * interval(t, 0.2075, 0.4175))));
                    drawPage(p, to_, 0.85 + 0.15 * scale.valueForProgress(t), interval(t, 0.125, 0.25));
                } else {
                    const double u = 1.0 - t;  // the route's own value runs back to 0
                    drawPage(p, to_, 1.0 + 0.05 * scale.valueForProgress(u), 1.0);
                    drawPage(p, from_, 0.9 + 0.1 * scale.valueForProgress(u), interval(u, 0.125, 0.25));
                }
            }
        }
        finishFrame(p, t);
    }

private:
    // The shared element over the pages.
    void finishFrame(QPainter& p, double t) {
        if (hero_ && hero_->paint) {
            p.setOpacity(1.0);
            static const QEasingCurve curve = fastOutSlowIn();
            const double k = curve.valueForProgress(t);
            const QRectF& a = hero_->from;
            const QRectF& b = hero_->to;
            const QRectF r(a.x() + (b.x() - a.x()) * k, a.y() + (b.y() - a.y()) * k,
                           a.width() + (b.width() - a.width()) * k, a.height() + (b.height() - a.height()) * k);
            hero_->paint(p, r);
        }
    }

    // The frame written straight into the raster image the painter draws
    // on: one pass that reads both pictures, where a copy of the page below
    // and a blend over it would go over the frame twice. False where the
    // device or its scale do not allow it.
    static bool mixOnDevice(QPainter& p, const QImage& below, const QImage& above, double opacity) {
        QPaintEngine* engine = p.paintEngine();
        if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
            engine->paintDevice()->devType() != QInternal::Image)
            return false;
        // A painter handed in with its own clip, opacity or mode draws as it says.
        if (p.hasClipping() || p.opacity() != 1.0 || p.compositionMode() != QPainter::CompositionMode_SourceOver)
            return false;
        auto* target = static_cast<QImage*>(engine->paintDevice());
        const QTransform& m = p.deviceTransform();
        const qreal dpr = below.devicePixelRatio();
        if (m.type() > QTransform::TxScale || m.m11() != dpr || m.m22() != dpr) return false;
        const QPoint at(int(m.dx()), int(m.dy()));
        if (at.x() != m.dx() || at.y() != m.dy()) return false;
        // The device pixels this paint may touch (what was asked for): the
        // engine's clip, the widget's own rectangle where there is none.
        QRegion device = engine->systemClip();
        if (device.isEmpty()) device = QRect(at, below.size());
        return mixPictures(*target, at, below, above, opacity, device);
    }

    static constexpr double kHalfStep = 0.5 / 255.0;
    static constexpr int kTile = 16;

    double fadeAlpha() const { return easeOutCubic(reverse_ ? 1.0 - t_ : t_); }

    // Both pictures are whole opaque pictures of the view at its present size.
    bool fadeFits() const {
        const QSize device = size() * devicePixelRatio();
        return from_.opaque && to_.opaque && from_.image.size() == device && to_.image.size() == device;
    }

    void drawPage(QPainter& p, const PagePicture& pic, double scale, double opacity) {
        if (pic.image.isNull() || opacity <= 0.0) return;
        p.save();
        p.setOpacity(opacity);
        const QPointF c = QRectF(rect()).center();
        p.translate(c);
        p.scale(scale, scale);
        p.translate(-c);
        p.drawImage(rect(), pic.image);
        p.restore();
    }

    PagePicture from_, to_;
    PageTransition kind_;
    bool reverse_;
    std::optional<HeroFlight> hero_;
    double t_ = 0.0;
    QRegion changed_;  // where the pictures differ, in the overlay's pixels
    double shownAlpha_ = -1.0;
};

NavigatorView::NavigatorView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(false);
}

NavigatorView::~NavigatorView() {
    // Children (every page) go with the view.
    if (animation_) animation_->stop();
}

void NavigatorView::setHeroFinder(HeroFinder finder) { heroFinder() = std::move(finder); }

bool NavigatorView::isTransitioning() const { return overlay_ != nullptr; }

void NavigatorView::adopt(QWidget* page) {
    if (!page) return;
    if (page->parentWidget() != this) page->setParent(this);
    page->setGeometry(rect());
    page->hide();
}

void NavigatorView::present(QWidget* page, PageTransition kind, bool reverse, std::vector<QWidget*> dispose) {
    finishTransition();
    QWidget* from = top_;
    dispose.erase(std::remove(dispose.begin(), dispose.end(), page), dispose.end());
    std::vector<QPointer<QWidget>> doomed(dispose.begin(), dispose.end());
    // Marked before they are hidden, so what they hide sees them leaving.
    for (QWidget* w : dispose)
        if (w) w->setProperty(kLeaving, true);
    if (page == from) {
        disposeAll(doomed);
        return;
    }
    if (page->parentWidget() != this) page->setParent(this);
    page->setGeometry(rect());
    top_ = page;

    const bool animate = transitionsEnabled_ && kind != PageTransition::none && from && isVisible() &&
                         width() > 0 && height() > 0;
    if (!animate) {
        page->show();
        page->raise();
        if (from) hideLeaving(from, page);
        disposeAll(doomed);
        Q_EMIT transitionFinished();
        return;
    }

    std::optional<HeroFlight> hero;
    if (heroFinder()) hero = heroFinder()(this, from, page);
    if (hero && hero->setHidden) hero->setHidden(true);
    // A fade's pictures are opaque over the colour the overlay stands on.
    const QBrush& window = palette().window();
    const QColor under = kind == PageTransition::fade && window.style() == Qt::SolidPattern ? window.color() : QColor();
    // The page going away is on screen as it is: its picture is read there.
    PagePicture fromPix;
    if (under.isValid() && under.alpha() == 255 && !hero) fromPix = {shownPicture(from, spares_), true};
    if (fromPix.image.isNull()) fromPix = picture(from, under, spares_);
    page->show();
    page->raise();
    PagePicture toPix = picture(page, under, spares_);
    if (hero && hero->setHidden) hero->setHidden(false);
    hideLeaving(from, page);

    pendingDispose_ = std::move(doomed);
    overlay_ = new Overlay(this, std::move(fromPix), std::move(toPix), kind, reverse, std::move(hero));
    overlay_->setGeometry(rect());
    overlay_->show();
    overlay_->raise();

    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(transitionMs);
    connect(animation_, &QVariantAnimation::valueChanged, overlay_,
            [o = overlay_](const QVariant& v) { o->setProgress(v.toDouble()); });
    connect(animation_, &QVariantAnimation::finished, this, &NavigatorView::endTransition);
    Q_EMIT transitionStarted();
    animation_->start();
}

bool NavigatorView::isLeaving(const QWidget* w) {
    for (; w; w = w->parentWidget())
        if (w->property(kLeaving).toBool()) return true;
    return false;
}

void NavigatorView::finishTransition() {
    if (overlay_) endTransition();
}

void NavigatorView::endTransition() {
    if (!overlay_) return;
    QVariantAnimation* anim = animation_;
    animation_ = nullptr;
    if (anim) {
        anim->disconnect(this);
        anim->stop();
        anim->deleteLater();
    }
    Overlay* o = overlay_;
    overlay_ = nullptr;
    spares_ = o->takePictures();
    o->hide();
    o->deleteLater();
    std::vector<QPointer<QWidget>> doomed = std::move(pendingDispose_);
    pendingDispose_.clear();
    disposeAll(doomed);
    Q_EMIT transitionFinished();
}

void NavigatorView::disposeAll(std::vector<QPointer<QWidget>>& pages) {
    for (QWidget* w : pages) {
        if (!w || w == top_) continue;
        w->hide();
        w->deleteLater();
    }
    pages.clear();
}

void NavigatorView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QRect r(QPoint(0, 0), event->size());
    for (QObject* o : children()) {
        if (auto* w = qobject_cast<QWidget*>(o)) w->setGeometry(r);
    }
}
