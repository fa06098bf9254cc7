#include "core/ui/accessible.h"

#include "core/ui/label.h"
#include "core/ui/tappable.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace ui {

namespace {

constexpr const char* kRole = "_ui_role";
constexpr const char* kChecked = "_ui_checked";
constexpr const char* kSelected = "_ui_selected";
constexpr const char* kPopup = "_ui_popup";

bool isExposedPopup(const QWidget* w) { return w->isWindow() && w->property(kPopup).toBool(); }

// The popups open from `w` now, in child order.
QList<QWidget*> openPopups(const QWidget* w) {
    QList<QWidget*> out;
    for (QObject* o : w->children())
        if (auto* c = qobject_cast<QWidget*>(o); c && c->isVisible() && isExposedPopup(c)) out << c;
    return out;
}

bool togglesWhenActivated(QAccessible::Role role) {
    return role == QAccessible::CheckBox || role == QAccessible::RadioButton;
}

// What a screen reader sees of a painted widget: the role it was given, its
// spoken name, checked/selected state, and the press or toggle action of a
// Tappable that has one.
class PaintedAccessible final : public QAccessibleWidget {
public:
    explicit PaintedAccessible(QWidget* w) : QAccessibleWidget(w, accessibleRole(w)) {}

    QAccessible::Role role() const override { return accessibleRole(widget()); }

    // An open popup hangs under the control that opened it (see exposePopup).
    QAccessibleInterface* parent() const override {
        QWidget* w = widget();
        if (w && isExposedPopup(w) && w->parentWidget()) return QAccessible::queryAccessibleInterface(w->parentWidget());
        return QAccessibleWidget::parent();
    }

    int childCount() const override {
        return QAccessibleWidget::childCount() + int(openPopups(widget()).size());
    }

    QAccessibleInterface* child(int index) const override {
        const int own = QAccessibleWidget::childCount();
        if (index < own) return QAccessibleWidget::child(index);
        const QList<QWidget*> popups = openPopups(widget());
        return index - own < popups.size() ? QAccessible::queryAccessibleInterface(popups[index - own]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const int i = QAccessibleWidget::indexOfChild(child);
        if (i >= 0 || !child) return i;
        const int at = int(openPopups(widget()).indexOf(qobject_cast<QWidget*>(child->object())));
        return at < 0 ? -1 : QAccessibleWidget::childCount() + at;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return spokenName(widget());
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const QVariant checked = widget()->property(kChecked);
        if (checked.isValid()) {
            s.checkable = true;
            s.checked = checked.toBool();
        }
        if (widget()->property(kSelected).isValid()) {
            s.selectable = true;
            s.selected = widget()->property(kSelected).toBool();
        }
        if (auto* t = qobject_cast<Tappable*>(widget())) {
            if (!t->isReactive()) s.disabled = true;
            if (t->isBusy()) s.busy = true;
        }
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        // Busy controls keep their press, which then does nothing (as a tap).
        if (auto* t = qobject_cast<Tappable*>(widget()); t && t->isReactive())
            names.prepend(togglesWhenActivated(role()) ? toggleAction() : pressAction());
        return names;
    }

    void doAction(const QString& name) override {
        auto* t = qobject_cast<Tappable*>(widget());
        if (t && t->isReactive() && (name == pressAction() || name == toggleAction())) {
            t->activate();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* factory(const QString&, QObject* object) {
    auto* w = qobject_cast<QWidget*>(object);
    if (w && w->property(kRole).isValid()) return new PaintedAccessible(w);
    return nullptr;
}

void installFactoryOnce() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

void stateChanged(QWidget* w, void (*set)(QAccessible::State&)) {
    if (!QAccessible::isActive()) return;
    QAccessible::State changed;
    set(changed);
    QAccessibleStateChangeEvent ev(w, changed);
    QAccessible::updateAccessibility(&ev);
}

}  // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role) {
    installFactoryOnce();
    const bool first = !widget->property(kRole).isValid();
    widget->setProperty(kRole, int(role));
    // Qt builds and keeps a widget's interface on its first accessibility
    // event (a name set before the role is one); one built without the role
    // would stay a plain widget's, so it gives way to ours.
    if (!first) return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (iface && !dynamic_cast<PaintedAccessible*>(iface)) QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

QAccessible::Role accessibleRole(const QWidget* widget) {
    const QVariant v = widget->property(kRole);
    return v.isValid() ? QAccessible::Role(v.toInt()) : QAccessible::NoRole;
}

void setAccessibleChecked(QWidget* widget, std::optional<bool> checked) {
    widget->setProperty(kChecked, checked ? QVariant(*checked) : QVariant());
    stateChanged(widget, [](QAccessible::State& s) { s.checked = true; });
}

void setAccessibleSelected(QWidget* widget, bool selected) {
    widget->setProperty(kSelected, selected);
    stateChanged(widget, [](QAccessible::State& s) { s.selected = true; });
}

namespace {
// The names a control shows, in child order; nested controls speak for themselves.
void collectShown(QWidget* w, QStringList& out) {
    for (QObject* child : w->children()) {
        auto* cw = qobject_cast<QWidget*>(child);
        if (!cw || cw->isWindow() || cw->isHidden() || qobject_cast<Tappable*>(cw)) continue;
        if (!cw->accessibleName().isEmpty()) out << spokenText(cw->accessibleName());
        else if (auto* label = qobject_cast<Label*>(cw)) out << spokenText(label->text());
        else collectShown(cw, out);
    }
}
}  // namespace

QString spokenText(const QString& text) {
    constexpr qsizetype kMaxSpoken = 2000;
    // A text cut here already (at most the bound and its "…") stays as it is.
    if (text.size() <= kMaxSpoken + 1) return text;
    qsizetype cut = text.lastIndexOf(QLatin1Char(' '), kMaxSpoken);
    if (cut < kMaxSpoken / 2) cut = kMaxSpoken;
    // Never split a surrogate pair.
    if (text.at(cut - 1).isHighSurrogate()) --cut;
    return text.left(cut) + QChar(0x2026);
}

QString spokenName(QWidget* widget) {
    if (!widget) return {};
    if (!widget->accessibleName().isEmpty()) return spokenText(widget->accessibleName());
    if (auto* label = qobject_cast<Label*>(widget)) return spokenText(label->text());
    if (!qobject_cast<Tappable*>(widget)) return {};
    QStringList parts;
    collectShown(widget, parts);
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

void announce(QWidget* widget) {
    if (!QAccessible::isActive()) return;
    QAccessibleEvent ev(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&ev);
    QAccessibleEvent shown(widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&shown);
}

void exposePopup(QWidget* popup) { popup->setProperty(kPopup, true); }

void announcePopup(QWidget* popup, bool open) {
    if (!QAccessible::isActive()) return;
    QAccessibleEvent ev(popup, open ? QAccessible::PopupMenuStart : QAccessible::PopupMenuEnd);
    QAccessible::updateAccessibility(&ev);
}

}  // namespace ui
