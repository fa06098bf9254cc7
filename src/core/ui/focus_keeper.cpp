#include "core/ui/focus_keeper.h"

#include "core/ui/overlay_host.h"
#include "core/ui/reading_order.h"

#include <QAccessibleInterface>
#include <QApplication>
#include <QAbstractScrollArea>
#include <QScrollArea>

namespace ui {

namespace {

QString nameOf(QWidget* w, QAccessibleInterface* iface) {
    // A drop-down's own name, not its current entry.
    if (!w->accessibleName().isEmpty()) return w->accessibleName();
    return iface ? iface->text(QAccessible::Name) : QString();
}

bool inside(const QWidget* w, const QWidget* area) { return w == area || (area && area->isAncestorOf(w)); }

// The open dialog or sheet on top of `window`, if any.
QWidget* topLayer(QWidget* window) {
    auto* host = window ? window->findChild<OverlayHost*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    return host ? host->topModal() : nullptr;
}

QWidget* namedIn(QWidget* area, QAccessible::Role role, const QString& name) {
    if (name.isEmpty()) return nullptr;
    QWidget* best = nullptr;
    for (QWidget* w : area->findChildren<QWidget*>()) {
        if (!takesKeyboardFocus(w) || !w->isVisibleTo(area)) continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        if (!iface || iface->role() != role || nameOf(w, iface) != name) continue;
        if (!best || readsBefore(w, best, area->window())) best = w;
    }
    return best;
}

}  // namespace

// The upper line first; on one line (the two overlap by half the lower
// one's height), the left one.
QWidget* lastStopBefore(QWidget* w) {
    for (QWidget* p = w->previousInFocusChain(); p && p != w; p = p->previousInFocusChain()) {
        if (w->isAncestorOf(p)) continue;
        if ((p->focusPolicy() & Qt::TabFocus) && p->window() == w->window()) return p;
    }
    return nullptr;
}

bool readsBefore(QWidget* a, QWidget* b, QWidget* window) {
    const QRect ra(a->mapTo(window, QPoint(0, 0)), a->size());
    const QRect rb(b->mapTo(window, QPoint(0, 0)), b->size());
    const int overlap = std::min(ra.bottom(), rb.bottom()) - std::max(ra.top(), rb.top());
    if (overlap * 2 >= std::min(ra.height(), rb.height())) return ra.left() < rb.left();
    return ra.top() < rb.top();
}

void bringIntoView(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(p)) scroll->ensureWidgetVisible(w, 0, 0);
}

namespace {

class Keeper final : public QObject {
public:
    explicit Keeper(QApplication* app) : QObject(app) {
        connect(app, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            // Qt hands the focus of a control being hidden to the next in the
            // chain, often the scroll frame of the page that replaced it: a
            // nameless stop. The first control inside takes it instead.
            if (now && (!old || !old->isVisible()) && qobject_cast<QScrollArea*>(now)) {
                QPointer<QWidget> frame = now;
                QMetaObject::invokeMethod(this, [frame] {
                    if (!frame || QApplication::focusWidget() != frame) return;
                    if (QWidget* w = firstFocusableIn(frame); w && w != frame) {
                        bringIntoView(w);
                        w->setFocus(Qt::OtherFocusReason);
                    }
                }, Qt::QueuedConnection);
            }
            if (now) {
                last_ = FocusMark::of(now);
                return;
            }
            if (pending_) return;
            pending_ = true;
            QMetaObject::invokeMethod(this, [this] { check(); }, Qt::QueuedConnection);
        });
    }

private:
    void check() {
        pending_ = false;
        if (QApplication::focusWidget()) return;
        // A rebuilt part is shown and laid out by calls queued after this one:
        // let them run first, so its controls are there and in place.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (QApplication::focusWidget()) return;
        QWidget* window = last_.window();
        if (!window || !window->isVisible() || QApplication::activeWindow() != window) return;
        // Cleared on purpose from a control that could keep it.
        if (QWidget* w = last_.widget(); w && w->window() == window && takesKeyboardFocus(w)) return;
        if (QWidget* w = last_.target()) {
            bringIntoView(w);
            w->setFocus(Qt::OtherFocusReason);
        }
    }

    FocusMark last_;
    bool pending_ = false;
};

}  // namespace

bool takesKeyboardFocus(const QWidget* w) {
    return w && !w->isWindow() && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
           !w->focusProxy();
}

QWidget* firstFocusableIn(QWidget* area) {
    if (!area) return nullptr;
    // A scroll area takes the focus for keyboard scrolling, but it is a
    // nameless frame to a screen reader: a control inside comes first.
    QWidget* best = nullptr;
    QWidget* frame = nullptr;
    for (QWidget* w : area->findChildren<QWidget*>()) {
        if (!takesKeyboardFocus(w) || !w->isVisibleTo(area)) continue;
        QWidget*& slot = qobject_cast<QScrollArea*>(w) ? frame : best;
        if (!slot || readsBefore(w, slot, area->window())) slot = w;
    }
    return best ? best : frame;
}

FocusMark FocusMark::of(QWidget* widget) {
    FocusMark m;
    if (!widget) return m;
    m.widget_ = widget;
    m.window_ = widget->window();
    for (QWidget* p = widget->parentWidget(); p; p = p->parentWidget()) m.ancestors_ << p;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    m.role_ = iface ? iface->role() : QAccessible::NoRole;
    m.name_ = nameOf(widget, iface);
    return m;
}

QWidget* FocusMark::target() const {
    if (!window_ || !window_->isVisible()) return nullptr;
    QWidget* layer = topLayer(window_);
    auto allowed = [&](QWidget* w) { return w && w->window() == window_ && (!layer || inside(w, layer)); };
    if (allowed(widget_) && takesKeyboardFocus(widget_)) return widget_;
    // What is left around it, nearest first; inside the top layer when one is open.
    QList<QWidget*> around;
    for (const QPointer<QWidget>& a : ancestors_) {
        if (!a || !a->isVisible() || a->window() != window_) continue;
        if (layer && !inside(a, layer)) continue;
        around << a;
    }
    if (layer && (around.isEmpty() || around.last() != layer)) around << layer;
    // The control rebuilt under the same role and name ...
    for (QWidget* a : around)
        if (QWidget* w = namedIn(a, role_, name_); allowed(w)) return w;
    // ... else the first control of what replaced it.
    for (QWidget* a : around)
        if (QWidget* w = firstFocusableIn(a); allowed(w)) return w;
    return nullptr;
}

bool FocusMark::restore(Qt::FocusReason reason) const {
    if (isEmpty()) return false;
    if (widget_ && widget_->window() == window_ && takesKeyboardFocus(widget_) && target() == widget_) {
        bringIntoView(widget_);
        widget_->setFocus(reason);
        return true;
    }
    // Its replacement may still be on its way (shown and laid out by calls
    // queued behind this one): look once those have run.
    QPointer<QWidget> window = window_;
    QMetaObject::invokeMethod(
        window.data(),
        [mark = *this, reason] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            // A layer opened meanwhile keeps the focus it took.
            QWidget* now = QApplication::focusWidget();
            if (QWidget* layer = topLayer(mark.window()); now && layer && inside(now, layer)) return;
            if (QWidget* w = mark.target()) {
                bringIntoView(w);
                w->setFocus(reason);
            }
        },
        Qt::QueuedConnection);
    return true;
}

void scrollOnly(QAbstractScrollArea* frame) { frame->setFocusPolicy(Qt::NoFocus); }

void keepFocus() {
    static QPointer<Keeper> keeper;
    if (keeper) return;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) keeper = new Keeper(app);
}

}  // namespace ui
