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
    widget->setProperty(kRole, int(role));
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

}  // namespace ui
