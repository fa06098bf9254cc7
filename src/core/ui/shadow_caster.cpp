#include "core/ui/shadow_caster.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The surfaces marked as shadow hosts. A shadow looks for its host on every
// move of its target, so the mark is a set, not a named property. Never
// freed: a host may outlive the statics at exit.
QSet<const QObject*>& shadowHosts() {
    static auto* hosts = new QSet<const QObject*>;
    return *hosts;
}

// A scroll area's viewport clips what scrolls in it.
bool isViewport(const QWidget* w) {
    auto* area = w->parentWidget() ? qobject_cast<const QAbstractScrollArea*>(w->parentWidget()) : nullptr;
    return area && area->viewport() == w;
}

// Lives as a child of the target, so the shadow goes in the same moment as
// the target, whichever parent the shadow is painted on.
class ShadowGuard : public QObject {
public:
    ShadowGuard(QWidget* target, ShadowCaster* caster) : QObject(target), caster_(caster) {}
    ~ShadowGuard() override { delete caster_.data(); }
    void release() { caster_ = nullptr; }

private:
    QPointer<ShadowCaster> caster_;
};

}  // namespace

ShadowCaster::ShadowCaster(QWidget* target, std::vector<BoxShadow> shadows, double radius, Surface surface)
    : QWidget(target->parentWidget()), target_(target), shadows_(std::move(shadows)), radius_(radius),
      surface_(surface) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    guard_ = new ShadowGuard(target, this);
    follow();
}

ShadowCaster::~ShadowCaster() {
    if (target_) target_->removeEventFilter(this);
    if (guard_) static_cast<ShadowGuard*>(guard_.data())->release();
    unwatchChain();
}

void ShadowCaster::setShadows(std::vector<BoxShadow> shadows) {
    shadows_ = std::move(shadows);
    follow();
}

void ShadowCaster::setRadius(double radius) {
    radius_ = radius;
    update();
}

void ShadowCaster::setShape(std::function<QRectF()> shapeInTarget) {
    shape_ = std::move(shapeInTarget);
    follow();
}

void ShadowCaster::setSuppressed(bool suppressed) {
    suppressed_ = suppressed;
    update();
}

QRectF ShadowCaster::castingRect() const {
    if (!target_ || !parentWidget()) return {};
    const QRectF local = shape_ ? shape_() : QRectF(target_->rect());
    return local.translated(target_->mapTo(parentWidget(), QPoint(0, 0)));
}

void ShadowCaster::unwatchChain() {
    for (const QPointer<QWidget>& w : watched_)
        if (w) w->removeEventFilter(this);
    watched_.clear();
}

QWidget* ShadowCaster::markedHost() const {
    for (QWidget* w = target_->parentWidget(); w; w = w->parentWidget())
        if (shadowHosts().contains(w)) return w;
    return nullptr;
}

void ShadowCaster::follow() {
    if (!target_) return;
    if (!target_->parentWidget()) {
        // Taken out of its parent: the shadow leaves the old one too, so it
        // is not deleted with it while the target lives on.
        unwatchChain();
        if (parentWidget()) setParent(nullptr);
        hide();
        return;
    }
    if (target_->isHidden()) {
        hide();
        return;
    }
    QMarginsF reach;
    for (const BoxShadow& s : shadows_) {
        const QMarginsF m = shadowExtent(s);
        reach = QMarginsF(std::max(reach.left(), m.left()), std::max(reach.top(), m.top()),
                          std::max(reach.right(), m.right()), std::max(reach.bottom(), m.bottom()));
    }
    const QRectF local = (shape_ ? shape_() : QRectF(target_->rect())).marginsAdded(reach);

    QWidget* host = surface_ == Surface::marked ? markedHost() : nullptr;
    QWidget* below = target_;
    if (host) {
        while (below->parentWidget() != host) below = below->parentWidget();
    } else {
        // The nearest ancestor with room for the whole shadow.
        host = target_->parentWidget();
        while (!host->isWindow() && !isViewport(host) && host->parentWidget()) {
            const QRectF inHost = local.translated(target_->mapTo(host, QPoint(0, 0)));
            if (QRectF(host->rect()).contains(inHost)) break;
            below = host;
            host = host->parentWidget();
        }
    }
    if (parentWidget() != host) {
        setParent(host);
        restack_ = true;
    }

    // Moving any widget between the caster and its host moves the shadow; a
    // scroll view among them clips it where it clips the target. The chain
    // is watched anew only when it changed: a layout pass moves a card often.
    size_t depth = 0;
    bool sameChain = true;
    for (QWidget* w = target_->parentWidget(); w && w != host; w = w->parentWidget(), ++depth)
        sameChain = sameChain && depth < watched_.size() && watched_[depth] == w;
    if (!sameChain || depth != watched_.size()) {
        unwatchChain();
        for (QWidget* w = target_->parentWidget(); w && w != host; w = w->parentWidget()) {
            w->installEventFilter(this);
            watched_.push_back(w);
        }
    }
    const QRect area = local.translated(target_->mapTo(host, QPoint(0, 0))).toAlignedRect();
    QRect clip;
    bool clipped = false;
    for (QWidget* w = target_->parentWidget(); w && w != host; w = w->parentWidget()) {
        if (isViewport(w)) {
            const QRect view(w->mapTo(host, QPoint(0, 0)), w->size());
            clip = clipped ? clip & view : view;
            clipped = true;
        }
    }
    clipped_ = clipped;
    clip_ = clip.translated(-area.topLeft());

    setGeometry(area);
    // Siblings added or moved since keep the order of these two; only a new
    // parent, another branch or a change of order needs the stacking again.
    if (restack_ || stackedUnder_ != below) {
        stackUnder(below);
        stackedUnder_ = below;
        restack_ = false;
    }
    show();
    update();
}

bool ShadowCaster::eventFilter(QObject* watched, QEvent* e) {
    const bool onChain = watched != target_ && std::any_of(watched_.begin(), watched_.end(),
                                                           [watched](const QPointer<QWidget>& w) { return w == watched; });
    if ((onChain || watched == target_) && (e->type() == QEvent::ZOrderChange || e->type() == QEvent::ParentChange))
        restack_ = true;
    if (onChain && (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::ParentChange ||
                    e->type() == QEvent::Show || e->type() == QEvent::Hide || e->type() == QEvent::ZOrderChange)) {
        follow();
    } else if (watched == target_) {
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void ShadowCaster::paintEvent(QPaintEvent* event) {
    if (suppressed_ || !target_ || !target_->isVisible()) return;
    QPainter p(this);
    // Clipped to what is painted: the shadow of a card around a long list is
    // millions of pixels tall, and its edges are copied only where they show.
    p.setClipRect(clipped_ ? clip_ & event->rect() : event->rect());
    paintShadows(p, castingRect().translated(-pos()), radius_, shadows_);
}

ShadowCaster* castShadow(QWidget* target, std::vector<BoxShadow> shadows, double radius) {
    return new ShadowCaster(target, std::move(shadows), radius, ShadowCaster::Surface::marked);
}

void markShadowHost(QWidget* surface) {
    if (shadowHosts().contains(surface)) return;
    shadowHosts().insert(surface);
    QObject::connect(surface, &QObject::destroyed, [](QObject* gone) { shadowHosts().remove(gone); });
}

}  // namespace ui
