#pragma once

#include "core/ui/tappable.h"

#include <functional>

class QVariantAnimation;

namespace ui {

// An on/off switch: a pill track with a round thumb. On: the thumb is white
// at the right end of a track in the accent; off: at the left end of a track
// in the theme's outline colour. It keeps no value of its own: a tap (or
// Space/Enter) calls onChanged with the opposite of value(), and the owner
// sets the new value with setValue, which slides the thumb over 150 ms.
// Screen readers see a check box; give it the row's label as its name.
class Switch : public Tappable {
    Q_OBJECT
public:
    using ChangeHandler = std::function<void(bool)>;
    static constexpr int animationMs = 150;

    explicit Switch(bool value = false, ChangeHandler onChanged = {}, QWidget* parent = nullptr);

    bool value() const { return value_; }
    void setValue(bool value);
    // None: the switch is drawn and does not react.
    void setOnChanged(ChangeHandler onChanged);
    // 0: off look, 1: on look (in between while sliding).
    double position() const { return position_; }

    QSize sizeHint() const override { return {46, 28}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintContent(QPainter& p) override;
    QPainterPath tapShape() const override;

private:
    QRectF trackRect() const;

    bool value_;
    ChangeHandler onChanged_;
    double position_;
    QVariantAnimation* anim_;
};

}  // namespace ui
