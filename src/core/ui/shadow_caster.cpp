#include "core/ui/shadow_caster.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ui {

ShadowCaster::ShadowCaster(QWidget* target, std::vector<BoxShadow> shadows, double radius)
    : QWidget(target->parentWidget()), target_(target), shadows_(std::move(shadows)), radius_(radius) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    // The shadow goes with the widget that casts it.
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

ShadowCaster::~ShadowCaster() {
    if (target_) target_->removeEventFilter(this);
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

namespace {

// A scroll area's viewport clips what scrolls in it: a shadow never leaves it.
bool isViewport(const QWidget* w) {
    auto* area = w->parentWidget() ? qobject_cast<const QAbstractScrollArea*>(w->parentWidget()) : nullptr;
    return area && area->viewport() == w;
}

}  // namespace

void ShadowCaster::unwatchChain() {
    for (const QPointer<QWidget>& w : watched_)
        if (w) w->removeEventFilter(this);
    watched_.clear();
}

void ShadowCaster::follow() {
    if (!target_) return;
    if (!target_->parentWidget() || target_->isHidden()) {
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

    // Lives in the nearest ancestor with room for the whole shadow, so a
    // parent as tight as the caster does not crop it; stacked just under the
    // ancestor's child that holds the caster.
    QWidget* host = target_->parentWidget();
    QWidget* below = target_;
    while (!host->isWindow() && !isViewport(host) && host->parentWidget()) {
        const QRectF inHost = local.translated(target_->mapTo(host, QPoint(0, 0)));
        if (QRectF(host->rect()).contains(inHost)) break;
        below = host;
        host = host->parentWidget();
    }
    if (parentWidget() != host) setParent(host);

    // Moving any widget between the caster and its host moves the shadow.
    unwatchChain();
    for (QWidget* w = target_->parentWidget(); w && w != host; w = w->parentWidget()) {
        w->installEventFilter(this);
        watched_.push_back(w);
    }

    setGeometry(local.translated(target_->mapTo(host, QPoint(0, 0))).toAlignedRect());
    stackUnder(below);
    show();
    update();
}

bool ShadowCaster::eventFilter(QObject* watched, QEvent* e) {
    const bool onChain = watched != target_ && std::any_of(watched_.begin(), watched_.end(),
                                                           [watched](const QPointer<QWidget>& w) { return w == watched; });
    if (onChain && (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::ParentChange ||
                    e->type() == QEvent::Show || e->type() == QEvent::Hide)) {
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

void ShadowCaster::paintEvent(QPaintEvent*) {
    if (suppressed_ || !target_ || !target_->isVisible()) return;
    QPainter p(this);
    paintShadows(p, castingRect().translated(-pos()), radius_, shadows_);
}

}  // namespace ui
