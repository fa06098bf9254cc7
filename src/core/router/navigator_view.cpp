#include "core/router/navigator_view.h"

#include "core/ui/focus_keeper.h"

#include <QApplication>
#include <QEasingCurve>
#include <QPainter>
#include <QResizeEvent>
#include <QVariantAnimation>

#include <algorithm>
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

// A page as the screen shows it, in one opaque picture at the screen's pixel
// ratio: painted once, so a transition's frames only copy and blend.
QImage pictureOf(QWidget* page, const QColor& under) {
    const qreal dpr = page->devicePixelRatioF();
    QImage image((QSizeF(page->size()) * dpr).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(under);
    page->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

// The tiles (in `dpr`-scaled pixels of the images, reported in logical
// coordinates) where two pictures of one size differ: all a fade between them
// changes on screen.
QRegion differingTiles(const QImage& a, const QImage& b) {
    constexpr int tile = 32;
    if (a.size() != b.size() || a.format() != b.format())
        return QRegion(QRect(QPoint(0, 0), a.deviceIndependentSize().toSize()));
    const qreal dpr = a.devicePixelRatio();
    const int w = a.width(), h = a.height();
    const int columns = (w + tile - 1) / tile;
    std::vector<char> differs(static_cast<size_t>(columns), 0);
    QList<QRect> rects;
    for (int y0 = 0; y0 < h; y0 += tile) {
        const int y1 = std::min(h, y0 + tile);
        std::fill(differs.begin(), differs.end(), 0);
        for (int y = y0; y < y1; ++y) {
            const auto* la = reinterpret_cast<const quint32*>(a.constScanLine(y));
            const auto* lb = reinterpret_cast<const quint32*>(b.constScanLine(y));
            for (int c = 0; c < columns; ++c) {
                if (differs[size_t(c)]) continue;
                const int x0 = c * tile, n = std::min(w, x0 + tile) - x0;
                differs[size_t(c)] = std::memcmp(la + x0, lb + x0, size_t(n) * sizeof(quint32)) != 0;
            }
        }
        // One rectangle per run of differing tiles, in y-x banded order.
        for (int c = 0; c < columns;) {
            if (!differs[size_t(c)]) {
                ++c;
                continue;
            }
            int end = c;
            while (end < columns && differs[size_t(end)]) ++end;
            const QRectF device(c * tile, y0, std::min(w, end * tile) - c * tile, y1 - y0);
            rects << QRectF(device.topLeft() / dpr, device.size() / dpr).toAlignedRect();
            c = end;
        }
    }
    QRegion region;
    if (dpr == 1.0) region.setRects(rects.constData(), int(rects.size()));
    else for (const QRect& r : rects) region += r;
    return region;
}

}  // namespace

// Paints both pages from pictures while a transition runs; the real pages
// are hidden under it, so nothing relayouts or repaints mid-animation. A fade
// repaints only where the two pictures differ.
class NavigatorView::Overlay final : public QWidget {
public:
    Overlay(QWidget* parent, QImage from, QImage to, PageTransition kind, bool reverse, std::optional<HeroFlight> hero)
        : QWidget(parent), from_(std::move(from)), to_(std::move(to)), kind_(kind), reverse_(reverse),
          hero_(std::move(hero)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Input waits until the new page is really shown.
        setAttribute(Qt::WA_NoMousePropagation);
        setFocusPolicy(Qt::StrongFocus);
        if (kind_ == PageTransition::fade && !hero_) changing_ = differingTiles(from_, to_);
    }

    void setProgress(double t) {
        t_ = t;
        if (kind_ == PageTransition::fade && !hero_) update(changing_);
        else update();
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        const double t = t_;
        if (kind_ == PageTransition::fade) {
            // The covered page stays still; the other one fades over it.
            const QImage& under = reverse_ ? to_ : from_;
            const QImage& over = reverse_ ? from_ : to_;
            const double opacity = easeOutCubic(reverse_ ? 1.0 - t : t);
            for (const QRect& r : e->region()) {
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.setOpacity(1.0);
                drawPart(p, under, r);
                if (opacity <= 0.0) continue;
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                p.setOpacity(opacity);
                drawPart(p, over, r);
            }
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.setOpacity(1.0);
        } else {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.fillRect(rect(), palette().window());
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
        if (hero_ && hero_->paint) {
            static const QEasingCurve curve = fastOutSlowIn();
            const double k = curve.valueForProgress(t);
            const QRectF& a = hero_->from;
            const QRectF& b = hero_->to;
            const QRectF r(a.x() + (b.x() - a.x()) * k, a.y() + (b.y() - a.y()) * k,
                           a.width() + (b.width() - a.width()) * k, a.height() + (b.height() - a.height()) * k);
            hero_->paint(p, r);
        }
    }

private:
    static void drawPart(QPainter& p, const QImage& image, const QRect& r) {
        const qreal dpr = image.devicePixelRatio();
        p.drawImage(QRectF(r), image, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
    }

    void drawPage(QPainter& p, const QImage& image, double scale, double opacity) {
        if (image.isNull() || opacity <= 0.0) return;
        p.save();
        p.setOpacity(opacity);
        const QPointF c = QRectF(rect()).center();
        p.translate(c);
        p.scale(scale, scale);
        p.translate(-c);
        p.drawImage(QRectF(rect()), image);
        p.restore();
    }

    QImage from_, to_;
    PageTransition kind_;
    bool reverse_;
    std::optional<HeroFlight> hero_;
    QRegion changing_;
    double t_ = 0.0;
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
    const QColor under = palette().window().color();
    const QImage fromPicture = pictureOf(from, under);
    page->show();
    page->raise();
    const QImage toPicture = pictureOf(page, under);
    if (hero && hero->setHidden) hero->setHidden(false);
    hideLeaving(from, page);

    pendingDispose_ = std::move(doomed);
    overlay_ = new Overlay(this, fromPicture, toPicture, kind, reverse, std::move(hero));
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
    // The pictures are of the old size: the change ends on the new page.
    if (event->oldSize() != event->size()) finishTransition();
    const QRect r(QPoint(0, 0), event->size());
    for (QObject* o : children()) {
        if (auto* w = qobject_cast<QWidget*>(o)) w->setGeometry(r);
    }
}
