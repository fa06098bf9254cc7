#include "core/ui/accessible.h"

#include "core/ui/label.h"
#include "core/ui/screen_reader.h"
#include "core/ui/tappable.h"

#include <QAccessibleWidget>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QWidget>

namespace ui {

namespace {

constexpr const char* kRole = "_ui_role";
constexpr const char* kChecked = "_ui_checked";
constexpr const char* kSelected = "_ui_selected";
constexpr const char* kActive = "_ui_active";
constexpr const char* kPopup = "_ui_popup";
constexpr const char* kAnnouncePending = "_ui_announce_pending";
constexpr const char* kAnnouncing = "_ui_announcing";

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
        if (widget()->property(kActive).toBool() && widget()->isVisible()) s.active = true;
        // Scrolled out of its frame (a chip at the far end of its row): there,
        // but not showing.
        if (!s.invisible && widget()->visibleRegion().isEmpty()) s.offscreen = true;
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

// ---- the guard before the platform's bridge ----

// A line edit whose text is not what it shows: its characters never leave.
const QLineEdit* maskedField(QObject* object) {
    const auto* edit = qobject_cast<const QLineEdit*>(object);
    return edit && edit->echoMode() != QLineEdit::Normal ? edit : nullptr;
}

QString maskOf(const QLineEdit* edit, qsizetype length) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    const int mask = edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &option, edit);
    return QString(length, mask > 0 ? QChar(char16_t(mask)) : QChar(u'*'));
}

bool isTextChange(QAccessible::Event type) {
    return type == QAccessible::TextInserted || type == QAccessible::TextRemoved || type == QAccessible::TextUpdated;
}

QAccessible::UpdateHandler previousHandler = nullptr;
void guard(QAccessibleEvent* event);

// Hands the event on as if no guard were installed. Qt offers no public way
// to reach its bridge but QAccessible::updateAccessibility itself, so the
// guard steps aside for that one call. updateAccessibility first lets a
// table interface follow a model change, which then runs a second time; it
// only maps cells by their persistent indexes again, so the result is the
// same (the client's views have no header cells, whose numbers would move twice).
void passOn(QAccessibleEvent* event) {
    if (previousHandler) {
        previousHandler(event);
        return;
    }
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(guard);
}

void guard(QAccessibleEvent* event) {
    std::unique_ptr<QAccessibleEvent> masked;
    if (QAccessibleEvent* out = detail::screenedEvent(event, masked)) passOn(out);
}

void installFactoryOnce() { installAccessibility(); }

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

void setAccessibleActive(QWidget* widget, bool active) {
    if (widget->property(kActive).toBool() == active) return;
    widget->setProperty(kActive, active);
    stateChanged(widget, [](QAccessible::State& s) { s.active = true; });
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
    installAccessibility();
    if (!widget || !QAccessible::isActive() || widget->property(kAnnouncePending).toBool()) return;
    widget->setProperty(kAnnouncePending, true);
    // On the next turn: the widget is laid out and shown by then, and calls
    // made while it was built or shown come to one.
    QTimer::singleShot(0, widget, [w = QPointer<QWidget>(widget)] {
        if (!w) return;
        w->setProperty(kAnnouncePending, QVariant());
        if (!w->isVisible() || !QAccessible::isActive()) return;
        // Screen readers speak an object of the notification role when it
        // starts showing; an alert they speak only as a window of its own.
        w->setProperty(kAnnouncing, true);
        QAccessibleEvent shown(w, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
        w->setProperty(kAnnouncing, QVariant());
    });
}

void installAccessibility() {
    static const bool installed = [] {
        // After the QApplication's own factory: the last installed is asked first.
        QAccessible::installFactory(factory);
        previousHandler = QAccessible::installUpdateHandler(guard);
        return true;
    }();
    (void)installed;
}

namespace detail {

QAccessibleEvent* screenedEvent(QAccessibleEvent* event, std::unique_ptr<QAccessibleEvent>& masked) {
    QObject* object = event->object();
    if (event->type() == QAccessible::ObjectShow) {
        auto* w = qobject_cast<QWidget*>(object);
        if (w && accessibleRole(w) == QAccessible::Notification && !w->property(kAnnouncing).toBool()) return nullptr;
        return event;
    }
    // A screen reader asks for the states of each event's source and keeps
    // them, and Qt's bridge reports only "showing" when the widget shows: a
    // name given while hidden would leave it invisible to the reader for good.
    // Nobody hears a hidden widget's name; it is read when the widget shows.
    if (event->type() == QAccessible::NameChanged || event->type() == QAccessible::DescriptionChanged) {
        auto* w = qobject_cast<QWidget*>(object);
        if (w && !w->isVisible()) return nullptr;
    }
    const QLineEdit* edit = maskedField(object);
    if (!edit) return event;
    if (event->type() == QAccessible::ValueChanged) return nullptr;
    if (!isTextChange(event->type())) return event;
    // A field that shows nothing tells nothing, not even a length.
    if (edit->echoMode() == QLineEdit::NoEcho) return nullptr;
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
        masked = std::make_unique<QAccessibleTextInsertEvent>(object, e->changePosition(),
                                                              maskOf(edit, e->textInserted().size()));
        break;
    }
    case QAccessible::TextRemoved: {
        auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
        masked = std::make_unique<QAccessibleTextRemoveEvent>(object, e->changePosition(),
                                                              maskOf(edit, e->textRemoved().size()));
        break;
    }
    default: {
        auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
        masked = std::make_unique<QAccessibleTextUpdateEvent>(object, e->changePosition(),
                                                              maskOf(edit, e->textRemoved().size()),
                                                              maskOf(edit, e->textInserted().size()));
        break;
    }
    }
    static_cast<QAccessibleTextCursorEvent*>(masked.get())->setCursorPosition(
        static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition());
    return masked.get();
}

}  // namespace detail

void exposePopup(QWidget* popup) { popup->setProperty(kPopup, true); }

void announcePopup(QWidget* popup, bool open) {
    if (!QAccessible::isActive()) return;
    QAccessibleEvent ev(popup, open ? QAccessible::PopupMenuStart : QAccessible::PopupMenuEnd);
    QAccessible::updateAccessibility(&ev);
}

}  // namespace ui
