/*
 * Keeps the switch's logical state apart from its drawn one: value_ changes at once in setValue,
 * while position_ is animated after it and is what paintContent reads. A tap changes neither; it
 * only hands the opposite value to the handler, so the thumb stays put until the owner calls
 * setValue.
 */
#include "core/ui/switch.h"

#include "core/theme/theme_controller.h"
#include "core/ui/painters.h"

#include <QPainter>
#include <QVariantAnimation>

namespace ui {

Switch::Switch(bool value, ChangeHandler onChanged, QWidget* parent)
    : Tappable(parent, QAccessible::CheckBox), value_(value), position_(value ? 1 : 0) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFeedbackColor(palette::accent);
    setHoverTint(false);
    setChecked(value_);
    anim_ = new QVariantAnimation(this);
    anim_->setDuration(animationMs);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        position_ = v.toDouble();
        update();
    });
    connect(&ThemeController::instance(), &ThemeController::changed, this, qOverload<>(&QWidget::update));
    setOnChanged(std::move(onChanged));
}

void Switch::setValue(bool value) {
    // An owner may repeat the current value without restarting the slide.
    if (value == value_) return;
    value_ = value;
    setChecked(value_);
    anim_->stop();
    // Starts from where the thumb is drawn, so a change in mid-slide turns back without a jump.
    anim_->setStartValue(position_);
    anim_->setEndValue(value_ ? 1.0 : 0.0);
    anim_->start();
}

void Switch::setOnChanged(ChangeHandler onChanged) {
    onChanged_ = std::move(onChanged);
    if (!onChanged_) {
        setOnTap({});
        return;
    }
    // value_ is read at the moment of the tap, so the handler gets the opposite of the latest
    // value.
    setOnTap([this] {
        if (onChanged_) onChanged_(!value_);
    });
}

QRectF Switch::trackRect() const {
    const QSizeF s(42, 24);
    return QRectF(QPointF((width() - s.width()) / 2, (height() - s.height()) / 2), s);
}

QPainterPath Switch::tapShape() const { return roundedPath(trackRect(), trackRect().height() / 2); }

void Switch::paintContent(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = currentTheme();
    const QRectF track = trackRect();
    const QColor offTrack = t.colors.outline.isValid() ? t.colors.outline : palette::grey;
    paintPill(p, track, mix(offTrack, palette::accent, position_));
    const double d = track.height() - 6;
    // The thumb keeps 3 pixels clear of the track. With a 42 by 24 track it is 18 wide and travels
    // 42 - 6 - 18 = 18, from left + 3 when off to left + 21 when on.
    const double x = track.left() + 3 + (track.width() - 6 - d) * position_;
    paintShadow(p, QRectF(x, track.top() + 3, d, d), d / 2, {QColor(0, 0, 0, 40), {0, 1}, 2, 0});
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 3, d, d));
}

}  // namespace ui
