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
void hideLeaving(QWidget* from, QWidget* page) {
    const bool focusLeaves = from->isAncestorOf(QApplication::focusWidget());
    from->hide();
    if (!focusLeaves) return;
    if (QWidget* first = ui::firstFocusableIn(page)) first->setFocus(Qt::OtherFocusReason);
}

// The part of the view where two pictures differ, in whole tiles: the rest
// shows the same during a fade.
QRegion changedRegion(const QImage& a, const QImage& b, qreal dpr) {
    const QRect all(QPoint(0, 0), a.deviceIndependentSize().toSize());
    if (a.size() != b.size() || a.format() != b.format() || a.depth() != 32) return all;
    constexpr int tile = 32;
    const int w = a.width(), h = a.height();
    QList<QRect> rects;
    std::vector<char> changed(size_t((w + tile - 1) / tile));
    for (int y0 = 0; y0 < h; y0 += tile) {
        const int y1 = std::min(h, y0 + tile);
        std::fill(changed.begin(), changed.end(), 0);
        for (int y = y0; y < y1; ++y) {
            const auto* ra = reinterpret_cast<const quint32*>(a.constScanLine(y));
            const auto* rb = reinterpret_cast<const quint32*>(b.constScanLine(y));
            for (size_t t = 0; t < changed.size(); ++t) {
                if (changed[t]) continue;
                const int x0 = int(t) * tile;
                const int n = std::min(tile, w - x0);
                changed[t] = std::memcmp(ra + x0, rb + x0, size_t(n) * 4) != 0;
            }
        }
        // Runs of changed tiles in this band, in logical pixels.
        for (size_t t = 0; t < changed.size();) {
            if (!changed[t]) {
                ++t;
                continue;
            }
            size_t end = t;
            while (end < changed.size() && changed[end]) ++end;
            const QRect px(int(t) * tile, y0, std::min(w, int(end) * tile) - int(t) * tile, y1 - y0);
            rects.append(QRectF(px.x() / dpr, px.y() / dpr, px.width() / dpr, px.height() / dpr).toAlignedRect());
            t = end;
        }
    }
    QRegion r;
    r.setRects(rects.constData(), int(rects.size()));
    return r;
}

// A page's picture made opaque on the view's background, so that a frame
// copies it instead of blending it.
QImage opaquePicture(const QPixmap& pix, const QBrush& background) {
    QImage out(pix.size(), QImage::Format_RGB32);
    out.setDevicePixelRatio(pix.devicePixelRatio());
    if (pix.isNull()) return out;
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRectF(QPointF(0, 0), pix.deviceIndependentSize()), background);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawPixmap(QPointF(0, 0), pix);
    return out;
}

}  // namespace

// Paints both pages from pictures taken once while a transition runs; the
// real pages are hidden under it, so nothing relayouts mid-animation. A fade
// repaints only where the two pictures differ (and where the hero flies); a
// zoom moves everything.
class NavigatorView::Overlay final : public QWidget {
public:
    Overlay(QWidget* parent, const QPixmap& from, const QPixmap& to, PageTransition kind, bool reverse,
            std::optional<HeroFlight> hero)
        : QWidget(parent), kind_(kind), reverse_(reverse), hero_(std::move(hero)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Input waits until the new page is really shown.
        setAttribute(Qt::WA_NoMousePropagation);
        setFocusPolicy(Qt::StrongFocus);
        if (kind_ == PageTransition::fade) {
            const QBrush background = parent->palette().window();
            from_ = opaquePicture(from, background);
            to_ = opaquePicture(to, background);
            moving_ = changedRegion(from_, to_, from_.devicePixelRatio());
        } else {
            // Scaled pages show what lies behind their clear parts.
            from_ = from.toImage();
            to_ = to.toImage();
        }
    }

    void setProgress(double t) {
        if (t == t_) return;
        QRegion dirty = kind_ == PageTransition::fade ? moving_ : QRegion(rect());
        if (hero_ && hero_->paint) {
            dirty += heroRect(t_).toAlignedRect().adjusted(-2, -2, 2, 2);
            dirty += heroRect(t).toAlignedRect().adjusted(-2, -2, 2, 2);
        }
        t_ = t;
        update(dirty);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        const double t = t_;
        if (kind_ == PageTransition::fade) {
            const QImage& under = reverse_ ? to_ : from_;
            const QImage& over = reverse_ ? from_ : to_;
            const double opacity = easeOutCubic(reverse_ ? 1.0 - t : t);
            for (const QRect& r : e->region()) {
                drawPart(p, under, r);
                if (opacity <= 0.0) continue;
                p.setOpacity(opacity);
                drawPart(p, over, r);
                p.setOpacity(1.0);
            }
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
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            hero_->paint(p, heroRect(t));
        }
    }

private:
    QRectF heroRect(double t) const {
        static const QEasingCurve curve = fastOutSlowIn();
        const double k = curve.valueForProgress(t);
        const QRectF& a = hero_->from;
        const QRectF& b = hero_->to;
        return {a.x() + (b.x() - a.x()) * k, a.y() + (b.y() - a.y()) * k, a.width() + (b.width() - a.width()) * k,
                a.height() + (b.height() - a.height()) * k};
    }

    // The part `r` of a picture, unscaled.
    static void drawPart(QPainter& p, const QImage& image, const QRect& r) {
        if (image.isNull()) return;
        const qreal dpr = image.devicePixelRatio();
        p.drawImage(QRectF(r), image, QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr));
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
    QRegion moving_;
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
    const QPixmap fromPix = from->grab();
    page->show();
    page->raise();
    const QPixmap toPix = page->grab();
    if (hero && hero->setHidden) hero->setHidden(false);
    hideLeaving(from, page);

    pendingDispose_ = std::move(doomed);
    overlay_ = new Overlay(this, fromPix, toPix, kind, reverse, std::move(hero));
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
    // The pictures are of the old size: the new page shows at once instead.
    if (overlay_) endTransition();
    const QRect r(QPoint(0, 0), event->size());
    for (QObject* o : children()) {
        if (auto* w = qobject_cast<QWidget*>(o)) w->setGeometry(r);
    }
}
