#pragma once

#include "core/ui/painters.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace ui {

// Paints a widget's shadow outside the widget's own rectangle, as layout
// toolkits do (a shadow takes no room in the layout): a sibling stacked just
// under the target (or under the ancestor holding it, where the parent is
// too tight for the shadow) that follows its geometry and visibility. Made by the
// widget that casts the shadow; deleted with it.
class ShadowCaster : public QWidget {
    Q_OBJECT
public:
    ShadowCaster(QWidget* target, std::vector<BoxShadow> shadows, double radius);
    ~ShadowCaster() override;

    void setShadows(std::vector<BoxShadow> shadows);
    void setRadius(double radius);
    // The shape that casts, in the target's coordinates (default: its rect).
    void setShape(std::function<QRectF()> shapeInTarget);
    // Hides the shadow while the target is still shown (a hero in flight).
    void setSuppressed(bool suppressed);
    QRectF castingRect() const;  // in the caster's parent's coordinates

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void follow();
    void unwatchChain();

    QPointer<QWidget> target_;
    std::vector<BoxShadow> shadows_;
    double radius_;
    std::function<QRectF()> shape_;
    bool suppressed_ = false;
    std::vector<QPointer<QWidget>> watched_;  // widgets between the target and the caster's parent
};

}  // namespace ui
