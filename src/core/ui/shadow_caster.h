#pragma once

#include "core/ui/painters.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace ui {

// Paints a widget's shadow outside the widget's own rectangle, as layout
// toolkits do (a shadow takes no room in the layout): a sibling stacked just
// under the branch that holds the target, following its geometry and
// visibility, clipped only where a scroll view clips the target itself. It is
// deleted with the target, and goes along when the target moves to another
// parent.
class ShadowCaster : public QWidget {
    Q_OBJECT
public:
    // Where the shadow is painted.
    enum class Surface {
        // The nearest ancestor with room for the whole shadow (not past a
        // scroll view or the window), so a parent as tight as the target does
        // not crop it.
        withRoom,
        // The nearest ancestor marked by markShadowHost() (a page's column, a
        // card), as the kits paint; the nearest with room when there is none.
        marked,
    };

    ShadowCaster(QWidget* target, std::vector<BoxShadow> shadows, double radius, Surface surface = Surface::withRoom);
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
    QWidget* markedHost() const;

    QPointer<QWidget> target_;
    std::vector<BoxShadow> shadows_;
    double radius_;
    Surface surface_;
    std::function<QRectF()> shape_;
    bool suppressed_ = false;
    bool clipped_ = false;
    QRect clip_;  // in the caster's coordinates, when clipped_
    QPointer<QObject> guard_;
    std::vector<QPointer<QWidget>> watched_;  // widgets between the target and the caster's parent
    QPointer<QWidget> stackedUnder_;          // the sibling the caster was last stacked under
    bool restack_ = true;
};

// The kits' shadow: painted on the nearest marked surface above `target`.
ShadowCaster* castShadow(QWidget* target, std::vector<BoxShadow> shadows, double radius);
// Shadows of the widgets inside `surface` are painted on it (pages, cards).
void markShadowHost(QWidget* surface);

}  // namespace ui
