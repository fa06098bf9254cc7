#include "core/ui/shadow_caster.h"

#include <QEvent>
#include <QPainter>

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
    if (!target_) return {};
    const QRectF local = shape_ ? shape_() : QRectF(target_->rect());
    return local.translated(target_->pos());
}

void ShadowCaster::follow() {
    if (!target_) return;
    if (parentWidget() != target_->parentWidget()) setParent(target_->parentWidget());
    if (!parentWidget() || target_->isHidden()) {
        hide();
        return;
    }
    const QRectF casting = castingRect();
    QMarginsF reach;
    for (const BoxShadow& s : shadows_) {
        const QMarginsF m = shadowExtent(s);
        reach = QMarginsF(std::max(reach.left(), m.left()), std::max(reach.top(), m.top()),
                          std::max(reach.right(), m.right()), std::max(reach.bottom(), m.bottom()));
    }
    setGeometry(casting.marginsAdded(reach).toAlignedRect());
    stackUnder(target_);
    show();
    update();
}

bool ShadowCaster::eventFilter(QObject* watched, QEvent* e) {
    if (watched == target_) {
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
