#include "core/router/navigator_view.h"

#include "core/ui/focus_keeper.h"

#include <QApplication>
#include <QEasingCurve>
#include <QPainter>
#include <QResizeEvent>
#include <QVariantAnimation>

#include <algorithm>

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

PagePicture picture(QWidget* page, const QColor& under) {
    if (!under.isValid() || under.alpha() != 255) return {page->grab().toImage(), false};
    const qreal dpr = page->devicePixelRatio();
    QImage image(page->size() * dpr, QImage::Format_RGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(under);
    page->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
    return {std::move(image), true};
}

}  // namespace

// Paints both pages from snapshots while a transition runs; the real pages
// are hidden under it, so nothing relayouts mid-animation.
class NavigatorView::Overlay final : public QWidget {
public:
    Overlay(QWidget* parent, PagePicture from, PagePicture to, PageTransition kind, bool reverse,
            std::optional<HeroFlight> hero)
        : QWidget(parent), from_(std::move(from)), to_(std::move(to)), kind_(kind), reverse_(reverse),
          hero_(std::move(hero)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        // Input waits until the new page is really shown.
        setAttribute(Qt::WA_NoMousePropagation);
        setFocusPolicy(Qt::StrongFocus);
    }

    void setProgress(double t) {
        t_ = t;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const double t = t_;
        if (kind_ == PageTransition::fade && fadeFits()) {
            // The pictures are opaque and the device's size: one copy of the
            // page below and one blend of the page above is the whole frame.
            const QImage& below = reverse_ ? to_.image : from_.image;
            const QImage& above = reverse_ ? from_.image : to_.image;
            const double a = easeOutCubic(reverse_ ? 1.0 - t : t);
            // Where a picture is less than half a colour step, it is left out.
            if (a < 1.0 - kHalfStep) p.drawImage(QPoint(0, 0), below);
            if (a > kHalfStep) {
                p.setOpacity(a < 1.0 - kHalfStep ? a : 1.0);
                p.drawImage(QPoint(0, 0), above);
            }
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

private:
    static constexpr double kHalfStep = 0.5 / 255.0;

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
    PagePicture fromPix = picture(from, under);
    page->show();
    page->raise();
    PagePicture toPix = picture(page, under);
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
