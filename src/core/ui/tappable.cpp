/*
 * Turns pointer and keyboard input into calls of one action, and draws hover tint, splash and
 * focus ring over what a subclass paints. A left press starts the ripple and a release inside
 * reaches fire(); Space, Return and Enter go through activate(), which splashes from the centre
 * first. applyReactivity() brings focus policy, cursor and pressed state in line with isReactive()
 * when the action or enabled state changes. While busy, input is taken but fires nothing, and the
 * Ring look swaps the child widgets for a centred ProgressRing.
 */
#include "core/ui/tappable.h"

#include "core/theme/theme_controller.h"
#include "core/ui/accessible.h"
#include "core/ui/focus_keeper.h"
#include "core/ui/painters.h"
#include "core/ui/progress_ring.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace ui {

namespace {

// Whether the user last used the keyboard or the pointer: focus that arrives
// without a Tab (a dialog focusing its first control) shows its ring only
// for keyboard users.
class InputMode final : public QObject {
public:
    bool keyboard = false;

protected:
    // Watches every event of the application and returns false, so nothing is held back from its
    // receiver.
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress: keyboard = true; break;
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin: keyboard = false; break;
        default: break;
        }
        return false;
    }
};

// The filter is installed on the first call only, so the application object has to exist by then.
// The Tappable constructor makes this call so that input is tracked before any focus arrives.
InputMode& inputMode() {
    static InputMode* mode = [] {
        auto* m = new InputMode;
        if (QCoreApplication* app = QCoreApplication::instance()) {
            m->setParent(app);
            app->installEventFilter(m);
        }
        return m;
    }();
    return *mode;
}

}  // namespace

// A non-empty action, unlike {}: fire() can call it, and tapped() still follows.
const Tappable::Action Tappable::doNothing = [] {};

Tappable::Tappable(QWidget* parent, QAccessible::Role role) : QWidget(parent), ripple_(new Ripple(this)) {
    ui::setAccessibleRole(this, role);
    inputMode();
    keepFocus();
    setAttribute(Qt::WA_Hover, false);
    connect(&ThemeController::instance(), &ThemeController::changed, this, qOverload<>(&QWidget::update));
    applyReactivity();
}

Tappable::~Tappable() = default;

void Tappable::setOnTap(Action action) {
    action_ = std::move(action);
    applyReactivity();
}

void Tappable::applyReactivity() {
    const bool live = isReactive();
    setFocusPolicy(live ? Qt::StrongFocus : Qt::NoFocus);
    setMouseTracking(live);
    if (live) setCursor(Qt::PointingHandCursor);
    else unsetCursor();
    // A control that stops reacting in mid-press ignores the release, so the pressed state and the
    // splash are dropped here. Focus is given up explicitly because a new focus policy does not
    // take it away.
    if (!live) {
        if (hasFocus()) clearFocus();
        hovered_ = pressed_ = false;
        ripple_->cancel();
    }
    update();
}

void Tappable::setCornerRadius(double radius) {
    radius_ = radius;
    update();
}

void Tappable::setCircular(bool circular) {
    circular_ = circular;
    update();
}

// Bounds the tint and the splash only; the mouse handlers test against the whole rect().
QPainterPath Tappable::tapShape() const {
    const QRectF r = rect();
    if (circular_) {
        QPainterPath p;
        p.addEllipse(r);
        return p;
    }
    return roundedPath(r, radius_);
}

void Tappable::setFeedbackColor(const QColor& color) {
    feedback_ = color;
    update();
}

QColor Tappable::feedbackColor() const {
    if (feedback_.isValid()) return feedback_;
    QColor c = currentTheme().colors.onSurface;
    if (!c.isValid()) c = Qt::black;
    return c;
}

void Tappable::setAccessibleRole(QAccessible::Role role) { ui::setAccessibleRole(this, role); }

void Tappable::setChecked(std::optional<bool> checked) {
    checked_ = checked;
    ui::setAccessibleChecked(this, checked);
    update();
}

void Tappable::setSelected(bool selected) {
    selected_ = selected;
    ui::setAccessibleSelected(this, selected);
    update();
}

// Keyboard activation has no pointer position, so the splash starts at the centre. Mouse taps call
// fire() directly, their ripple having begun with the press.
void Tappable::activate() {
    if (!isReactive() || busy_) return;
    ripple_->splash(rect().center(), rect());
    fire();
}

void Tappable::fire() {
    if (busy_) return;
    // The action may close the screen that holds this control.
    QPointer<Tappable> self(this);
    // A copy, because the action may replace action_ through setOnTap or delete this control while
    // it runs.
    Action action = action_;
    action();
    if (self) Q_EMIT self->tapped();
}

void Tappable::paintContent(QPainter&) {}

void Tappable::paintFeedback(QPainter& p) {
    if (!isReactive()) return;
    const QPainterPath shape = tapShape();
    QColor base = feedbackColor();
    if (hoverTint_ && !busy_ && (hovered_ || pressed_)) {
        QColor tint = base;
        // The tint scales with the colour's own opacity: a half-transparent base gives 0.05 when
        // pressed and 0.03 when hovered.
        tint.setAlphaF(float(base.alphaF() * (pressed_ ? 0.10 : 0.06)));
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape, tint);
        p.restore();
    }
    QColor splash = base;
    splash.setAlphaF(float(base.alphaF() * 0.12));
    ripple_->paint(p, shape, splash);
    // Keyboard focus only, not focus from a click.
    if (hasFocus() && keyboardFocus_) {
        // The ring is inset by 2 pixels, so its radius shrinks by 2 to stay parallel to the edge:
        // 8 becomes 6, and 1 is held at 0. A circular 40 by 40 control gets radius 18 in a 36
        // pixel square.
        const double r = circular_ ? std::min(width(), height()) / 2.0 : radius_;
        paintFocusRing(p, QRectF(rect()).adjusted(2, 2, -2, -2), std::max(0.0, r - 2), focusRingColor(currentTheme()));
    }
}

void Tappable::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintContent(p);
    paintFeedback(p);
}

void Tappable::mousePressEvent(QMouseEvent* e) {
    if (!isReactive() || e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    if (busy_) {  // taken, so the press reaches nothing beneath either
        e->accept();
        return;
    }
    pressed_ = true;
    ripple_->press(e->position(), rect());
    e->accept();
}

void Tappable::mouseMoveEvent(QMouseEvent* e) {
    if (!isReactive()) {
        e->ignore();
        return;
    }
    const bool inside = rect().contains(e->position().toPoint());
    if (hovered_ != inside) {
        hovered_ = inside;
        update();
    }
    // Moves keep arriving outside the widget while the button is down. Coming back inside does not
    // press again, so that release fires nothing.
    if (pressed_ && !inside) {
        // Dragged off: no tap, the splash fades.
        pressed_ = false;
        ripple_->release();
    }
}

void Tappable::mouseReleaseEvent(QMouseEvent* e) {
    if (!isReactive() || e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    // The state is settled before fire(), which comes last because the action may delete this
    // control.
    const bool wasPressed = pressed_;
    pressed_ = false;
    ripple_->release();
    if (wasPressed && !busy_ && rect().contains(e->position().toPoint())) fire();
}

void Tappable::keyPressEvent(QKeyEvent* e) {
    const bool activates = e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // With Ctrl, Alt or Meta held the key goes to the base class, which leaves it to shortcuts and
    // parents; Shift still activates.
    if (!isReactive() || !activates || e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
    // Busy: the key stops here (it neither taps again nor submits the form around).
    if (!e->isAutoRepeat() && !busy_) activate();
}

void Tappable::enterEvent(QEnterEvent* e) {
    if (isReactive()) {
        hovered_ = true;
        update();
    }
    QWidget::enterEvent(e);
}

void Tappable::leaveEvent(QEvent* e) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(e);
}

void Tappable::focusInEvent(QFocusEvent* e) {
    const Qt::FocusReason r = e->reason();
    // Tab, Backtab and shortcut focus count as keyboard use and a click does not; other reasons,
    // such as a window becoming active, follow the last input used.
    keyboardFocus_ = r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason ||
                     (r != Qt::MouseFocusReason && inputMode().keyboard);
    update();
    QWidget::focusInEvent(e);
}

void Tappable::focusOutEvent(QFocusEvent* e) {
    keyboardFocus_ = false;
    update();
    QWidget::focusOutEvent(e);
}

void Tappable::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    if (busy_) {
        // A press begun before the busy state must not fire on release, even if the busy state has
        // ended by then.
        pressed_ = false;
        ripple_->release();
        descriptionBeforeBusy_ = accessibleDescription();
        const QString busy = QStringLiteral("Busy");
        // "Saves the draft" is read as "Busy, Saves the draft" until the busy state ends and the
        // kept text is put back.
        setAccessibleDescription(descriptionBeforeBusy_.isEmpty() ? busy
                                                                  : busy + QStringLiteral(", ") + descriptionBeforeBusy_);
    } else {
        setAccessibleDescription(descriptionBeforeBusy_);
        descriptionBeforeBusy_.clear();
    }
    applyBusyLook();
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        // The event names which states changed, not their new values, so the bit is set on leaving
        // the busy state too.
        changed.busy = true;
        QAccessibleStateChangeEvent ev(this, changed);
        QAccessible::updateAccessibility(&ev);
    }
    update();
    Q_EMIT busyChanged(busy_);
}

void Tappable::setBusyLook(BusyLook look) {
    if (busyLook_ == look) return;
    busyLook_ = look;
    applyBusyLook();
}

void Tappable::setBusyRing(double size, double strokeWidth, const QColor& color) {
    ringSize_ = size;
    ringStroke_ = strokeWidth;
    ringColor_ = color;
    // Without a ring the values just wait for makeBusyRing(). An existing one has a fixed size and
    // is replaced; the children it stands in for stay hidden.
    if (!ring_) return;
    // Made again at the new size.
    const bool shown = !ring_->isHidden();
    delete ring_;
    ring_ = nullptr;
    if (shown) {
        ring_ = makeBusyRing();
        ring_->show();
    }
}

ProgressRing* Tappable::makeBusyRing() {
    auto* ring = new ProgressRing(ringSize_, ringStroke_, ringColor_.isValid() ? ringColor_ : feedbackColor(), this);
    // Hidden explicitly, since a child made before its parent is shown would otherwise appear
    // along with it.
    ring->hide();
    ring_ = ring;
    placeBusyRing();
    return ring;
}

void Tappable::applyBusyLook() {
    const bool ring = busy_ && busyLook_ == BusyLook::Ring;
    // isHidden() rather than isVisible(): the ring counts as showing even while the control itself
    // is off screen. Repeated calls then change nothing, and the saved minimum and child list are
    // not overwritten.
    const bool showing = ring_ && !ring_->isHidden();
    if (ring && !showing) {
        // The ring takes the content's place; the control keeps its size and
        // the name its content gave it.
        if (accessibleName().isEmpty()) {
            nameHeldForBusy_ = spokenName(this);
            setAccessibleName(nameHeldForBusy_);
        }
        minimumBeforeBusy_ = minimumSize();
        // Hiding the children could let a layout shrink the control, so its present size becomes
        // the minimum. Before it is visible, its size may not come from a layout yet and is not
        // held.
        if (isVisible()) setMinimumSize(minimumSize().expandedTo(size()));
        hiddenForBusy_.clear();
        for (QObject* child : children()) {
            auto* w = qobject_cast<QWidget*>(child);
            // Children already hidden are left out, so they do not appear when the busy state
            // ends.
            if (w && w != ring_ && !w->isWindow() && !w->isHidden()) hiddenForBusy_ << w;
        }
        for (const QPointer<QWidget>& w : hiddenForBusy_) w->hide();
        if (!ring_) makeBusyRing();
        placeBusyRing();
        ring_->show();
        ring_->raise();
    } else if (!ring && showing) {
        ring_->hide();
        for (const QPointer<QWidget>& w : hiddenForBusy_)
            if (w) w->show();
        hiddenForBusy_.clear();
        setMinimumSize(minimumBeforeBusy_);
        // The held name is cleared only if it is still in place; one set during the busy state
        // stays.
        if (!nameHeldForBusy_.isEmpty() && accessibleName() == nameHeldForBusy_) setAccessibleName(QString());
        nameHeldForBusy_.clear();
    }
}

void Tappable::placeBusyRing() {
    if (!ring_) return;
    const QSize s = ring_->size();
    ring_->move((width() - s.width()) / 2, (height() - s.height()) / 2);
}

bool Tappable::event(QEvent* e) {
    // Here rather than in resizeEvent, which controls override.
    if (e->type() == QEvent::Resize) placeBusyRing();
    return QWidget::event(e);
}

void Tappable::changeEvent(QEvent* e) {
    // Disabling the control drops its focus, hover and press at once, and enabling it restores the
    // focus policy and cursor.
    if (e->type() == QEvent::EnabledChange) applyReactivity();
    QWidget::changeEvent(e);
}

}  // namespace ui
