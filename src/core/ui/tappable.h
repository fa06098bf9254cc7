#pragma once

#include <QAccessible>
#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace ui {

class ProgressRing;
class Ripple;

// The base of every painted control. A control is reactive only when it has
// an action: then it shows hover, press and a ripple, takes keyboard focus
// (Tab, with a visible ring), and Space or Enter activate it. A control given
// an action that does nothing (Tappable::doNothing) looks and feels live and
// changes nothing; a control given no action does not react at all and is
// left out of the tab chain.
//
// Subclasses paint their look in paintContent(); the feedback (hover and
// press tint, ripple, focus ring) is painted over it by the base. Child
// widgets (labels, icons) may be laid out inside.
class Tappable : public QWidget {
    Q_OBJECT
public:
    using Action = std::function<void()>;
    // The action of controls that are drawn live but have no work to do.
    static const Action doNothing;

    explicit Tappable(QWidget* parent = nullptr, QAccessible::Role role = QAccessible::Button);
    ~Tappable() override;

    void setOnTap(Action action);  // an empty function: no action, inert
    bool isReactive() const { return static_cast<bool>(action_) && isEnabled(); }
    bool hasAction() const { return static_cast<bool>(action_); }

    // The shape the ripple, hover tint and focus ring follow.
    void setCornerRadius(double radius);
    double cornerRadius() const { return radius_; }
    void setCircular(bool circular);
    virtual QPainterPath tapShape() const;

    // Feedback colours; unset: the theme's on-surface at low opacity.
    void setFeedbackColor(const QColor& color);
    QColor feedbackColor() const;
    // False keeps the ripple but paints no hover tint (filled buttons that
    // darken themselves).
    void setHoverTint(bool on) { hoverTint_ = on; update(); }

    void setAccessibleRole(QAccessible::Role role);
    // For check boxes and switches; none: not checkable.
    void setChecked(std::optional<bool> checked);
    std::optional<bool> checked() const { return checked_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    bool isPressed() const { return pressed_; }

    // Runs the action as a tap would, with its ripple (keyboard, screen reader).
    void activate();

    // Busy: the request this control started is running. A busy control keeps
    // its focus and its place in the tab chain, takes no tap (pointer, keys or
    // screen reader; Space and Enter stop at it), and screen readers hear it
    // busy (the busy state and the description "Busy"). How it looks:
    //   Ring       a progress ring takes the place of its content (its child
    //              widgets), the control keeping its size;
    //   Unchanged  it looks the same (something beside it shows the progress).
    // When busy ends, the focus is where it was.
    enum class BusyLook { Ring, Unchanged };
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    void setBusyLook(BusyLook look);
    // The ring's size, stroke and colour (unset colour: the feedback colour).
    void setBusyRing(double size, double strokeWidth, const QColor& color = {});

Q_SIGNALS:
    // After the action ran.
    void tapped();
    void busyChanged(bool busy);

protected:
    // The control's own look, painted under the feedback.
    virtual void paintContent(QPainter& p);
    // Hover/press tint, ripple and focus ring; called by paintEvent.
    void paintFeedback(QPainter& p);

    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool event(QEvent* e) override;

private:
    void applyReactivity();
    void fire();
    void applyBusyLook();
    void placeBusyRing();
    ProgressRing* makeBusyRing();

    Action action_;
    Ripple* ripple_;
    double radius_ = 0;
    bool circular_ = false;
    QColor feedback_;
    bool hoverTint_ = true;
    std::optional<bool> checked_;
    bool selected_ = false;
    bool hovered_ = false;
    bool pressed_ = false;
    bool keyboardFocus_ = false;
    bool busy_ = false;
    BusyLook busyLook_ = BusyLook::Ring;
    double ringSize_ = 20, ringStroke_ = 2.2;
    QColor ringColor_;
    ProgressRing* ring_ = nullptr;
    QList<QPointer<QWidget>> hiddenForBusy_;
    QString descriptionBeforeBusy_;
    QSize minimumBeforeBusy_;
    QString nameHeldForBusy_;
};

}  // namespace ui
