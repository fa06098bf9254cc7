/*
 * Shows the accounts, and edits or deletes one of them on the server. load() starts a numbered
 * load, apply() rebuilds the content for the state it is in, and the answer fills the counts and
 * rows before apply() runs again. Each row carries its own account, which the edit dialog and the
 * deletion read back from the row they are given. Both writes go through runChange with the same
 * list key that the page's constructor listens to, and a write that succeeds while its dialog or
 * page is there also calls load().
 */
#include "features/admin/presentation/pages/admin_users_page.h"

#include "core/app/in_parallel.h"
#include "core/network/off_thread.h"
#include "core/services/admin_api.h"
#include "core/ui/accessible.h"
#include "core/ui/changes.h"
#include "core/ui/label.h"
#include "core/ui/overlay_host.h"
#include "features/admin/presentation/pages/admin_pages.h"
#include "features/admin/presentation/widgets/admin_controls.h"
#include "features/admin/presentation/widgets/admin_kit.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <functional>

using ui::Label;
using ui::Tappable;

namespace {

// The status values of the edit dialog and how it shows them.
const QStringList kStatuses{QStringLiteral("active"), QStringLiteral("suspended"), QStringLiteral("banned")};
// Matched to kStatuses by position: the label at an index belongs to the status at that index, so
// both lists must change together.
const QStringList kStatusLabels{QStringLiteral("Active"), QStringLiteral("Suspended"), QStringLiteral("Banned")};

// The account's name and status; "Save changes" sends both, and a refusal
// keeps the dialog open with its message. Closes with true once saved and
// tells `onSaved`; a save answered after the dialog was closed reports itself
// in the window and the user list is read again.
class EditUserDialog : public AdminDialogBody {
public:
    EditUserDialog(qint64 id, const AdminUser& user, std::function<void()> onSaved)
        : AdminDialogBody(420), id_(id), onSaved_(std::move(onSaved)) {
        // A missing status is taken as active, as in statusText(), and saving then sends "active"
        // to the server. It is set before the drop-down is built because it decides which entry is
        // selected.
        status_ = user.status.value_or(QStringLiteral("active"));
        QVBoxLayout* col = column();
        col->setContentsMargins(24, 20, 20, 22);
        auto* head = new QHBoxLayout;
        head->addWidget(dashLabel(QStringLiteral("Edit user"), dash::text(dash::type::panelTitle, 800), Label::Overflow::Ellipsis, this), 1,
                        Qt::AlignVCenter);
        AdminButton::Look closeLook = AdminButton::text(dash::mutedColor());
        closeLook.labelColor = dash::mutedColor();
        closeLook.padding = QMargins(6, 6, 6, 6);
        closeLook.iconSize = 20;
        close_ = new AdminButton(QString(), QStringLiteral("close_rounded"), closeLook, {}, this);
        close_->setAccessibleName(QStringLiteral("Close"));
        close_->setOnTap([this] { ui::Modal::closeWith(this, false); });
        head->addWidget(close_, 0, Qt::AlignVCenter);
        col->addLayout(head);
        col->addSpacing(2);
        col->addWidget(dashLabel(user.email.value_or(QString()), dash::text(dash::type::note, 500, dash::mutedColor()),
                                 Label::Overflow::Ellipsis, this));
        col->addSpacing(18);
        col->addWidget(caption(QStringLiteral("Full name")));
        col->addSpacing(6);
        name_ = new AdminTextField(QString(), QStringLiteral("Full name"), this);
        name_->setText(user.name.value_or(QString()));
        // Return in the name field takes the same path as "Save changes", including the check
        // against a second save.
        connect(name_->input(), &QLineEdit::returnPressed, this, [this] { save(); });
        col->addWidget(name_);
        col->addSpacing(14);
        col->addWidget(caption(QStringLiteral("Status")));
        col->addSpacing(6);
        // A status outside the three shows as it is and goes back unchanged.
        QStringList labels = kStatusLabels;
        // The menu's entries and values_ must keep the same order, because the chosen index is
        // looked up in values_. With a status "pending" both lists get it at the front: the menu
        // has four entries, index 0 is "pending" and index 1 "active".
        values_ = kStatuses;
        if (!values_.contains(status_)) {
            values_.prepend(status_);
            labels.prepend(status_);
        }
        menu_ = new AdminDropdown(labels, QStringLiteral("Status"), this);
        // The status is certain to be in values_ here, so indexOf cannot give -1.
        menu_->setCurrentIndex(int(values_.indexOf(status_)));
        // QComboBox::activated comes from a choice of the user and not from setCurrentIndex, so
        // the selection made above does not pass through here.
        connect(menu_, &QComboBox::activated, this, [this](int index) {
            if (index >= 0 && index < values_.size()) status_ = values_.at(index);
        });
        col->addWidget(menu_);
        error_ = dashLabel(QString(), dash::text(dash::type::note, 600, dash::readableColor(dash::red)), Label::Overflow::Wrap, this);
        ui::setAccessibleRole(error_, QAccessible::Notification);
        col->addSpacing(12);
        col->addWidget(error_);
        col->addSpacing(10);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(12);
        AdminButton::Look cancelLook = AdminButton::outlined();
        cancelLook.expand = true;
        cancel_ = new AdminButton(QStringLiteral("Cancel"), QString(), cancelLook,
                                  [this] { ui::Modal::closeWith(this, false); }, this);
        AdminButton::Look saveLook = AdminButton::filled(dash::accent);
        saveLook.expand = true;
        save_ = new AdminButton(QStringLiteral("Save changes"), QString(), saveLook, [this] { save(); }, this);
        buttons->addWidget(cancel_, 1);
        buttons->addWidget(save_, 1);
        col->addLayout(buttons);
        // Brings the new widgets into their first state: the error text is empty, so its label is
        // hidden, and both buttons are enabled.
        apply();
    }

private:
    QWidget* caption(const QString& text) {
        return dashLabel(text, dash::text(dash::type::meta, 700, dash::mutedColor()), Label::Overflow::Ellipsis, this);
    }

    // Carries saving_ and errorText_ over to the widgets. It is called after each change of the
    // two while the dialog stays open; the widgets are not set from anywhere else.
    void apply() {
        // Compared before the label gets its new text, as afterwards the two would always be equal
        // and nothing would be announced. save() empties the message and applies that first, so
        // the same refusal twice in a row counts as news both times.
        const bool news = error_->text() != errorText_;
        error_->setText(errorText_);
        error_->setVisible(!errorText_.isEmpty());
        if (news && !errorText_.isEmpty()) ui::announce(error_);
        save_->setBusy(saving_);
        save_->setEnabled(!saving_);
        // The close button is left enabled, so the dialog can be left while a save is still
        // running.
        cancel_->setEnabled(!saving_);
    }

    // Sends the trimmed name and the chosen status. From here until a failed answer the dialog is
    // locked by saving_; after a success it closes without being unlocked.
    void save() {
        // Disabling the button does not stop Return in the name field, so a second save is turned
        // away here.
        if (saving_) return;
        saving_ = true;
        errorText_.clear();
        apply();
        // The save belongs to the process: after the dialog has closed its
        // outcome still shows in the window and the list is read again.
        const QString name = name_->text().trimmed();
        ChangeNotice notice;
        notice.lists = {changes::adminUsers};
        notice.doneText = QStringLiteral("User saved.");
        // The lambda that starts the request refers to the local `name`, so it may run only before
        // save() returns. The one that takes the answer captures just the dialog.
        runChange<Json>(
            this, notice,
            [&](Callback<Json> done) { AdminApi().updateUser(id_, name, status_, nullptr, std::move(done)); },
            [this](Result<Json> r) {
                if (r.ok()) {
                    // Copied out of the member before closing, so that the call below does not
                    // depend on the dialog still existing after closeWith().
                    std::function<void()> saved = onSaved_;
                    ui::Modal::closeWith(this, true);
                    if (saved) saved();
                    return;
                }
                // A failed save unlocks the buttons again and keeps the entered name and status,
                // so the user can correct them and try once more.
                saving_ = false;
                if (r.apiError()) errorText_ = r.apiError()->message;
                apply();
            });
    }

    qint64 id_;
    std::function<void()> onSaved_;
    // The value that the next save sends: the account's own status until the user picks another
    // one.
    QString status_;
    // The status values behind the menu's entries, index for index.
    QStringList values_;
    bool saving_ = false;
    QString errorText_;
    AdminTextField* name_;
    AdminDropdown* menu_;
    Label* error_;
    AdminButton* close_;
    AdminButton* cancel_;
    AdminButton* save_;
};

// The account a row was made from.
const AdminUser* userOf(const AdminRow& row) { return std::any_cast<AdminUser>(&row->raw()); }

// Raises the first letter and leaves the rest as it is: "suspended" gives "Suspended". A missing
// status reads "Active", whereas one that is there but empty gives the dash.
QString statusText(const std::optional<QString>& status) {
    const QString s = status.value_or(QStringLiteral("active"));
    // An empty status has no first letter to raise; it shows as a dash.
    if (s.isEmpty()) return QStringLiteral("\u2014");
    return s.left(1).toUpper() + s.mid(1);
}

}  // namespace

AdminUsersPage::AdminUsersPage(QWidget* parent) : QWidget(parent) {
    // content_ and scaffold_ have to be set before load() below, because load() calls apply() at
    // once and that already fills content_.
    content_ = admin::listScreenFrame(this, QStringLiteral("Users"),
                                      QStringLiteral("Every account on the platform."),
                                      [this] { load(); }, &scaffold_);
    // Also reads the list again after a change that was reported under this key from elsewhere,
    // such as a save whose dialog had already been closed.
    changes::reloadOn(this, {changes::adminUsers}, [this] { load(); });
    load();
}

// The number is the place in the loaded list and not the account's id on the server, so it can
// move after a deletion. Two digits are the least: 7 gives "U-07", while 100 is already longer and
// stays whole.
QString AdminUsersPage::positionId(int position) {
    return QStringLiteral("U-") + QString::number(position).rightJustified(2, QLatin1Char('0'));
}

QList<AdminRow> AdminUsersPage::rowsFor(QList<AdminUser> users) {
    // A row's cells are made from its account when it is shown or searched:
    // reading a joined date takes a while, and a long list shows one page of
    // them. The accounts move into the rows: copying each one's texts from
    // many threads would cost more than making the rows.
    const admin::JoinedDates joined;
    // All rows exist as empty ones before the loop starts, so each step fills its own place and
    // the order of the accounts is kept whichever step ends first.
    QList<AdminRow> rows(users.size());
    AdminRow* const at = rows.data();  // both detached here, once, not on each thread
    AdminUser* const from = users.data();
    // Step i touches only at[i] and from[i]. That is why the steps can run side by side without a
    // lock, and it must stay so.
    eachInParallel(size_t(users.size()), size_t(kRowsOffThreadFrom / 2), [&](size_t i) {
        const int position = int(i) + 1;
        // The maker runs later, when the cells are needed, so it captures its values by copy; a
        // reference to a local of this function would be dangling by then.
        at[i] = adminRow(
            [joined, position](const std::any& raw) {
                // The cast is not checked for null because the raw value handed over with this
                // maker, just below, is an AdminUser.
                const AdminUser& u = *std::any_cast<AdminUser>(&raw);
                return QList<AdminCell>{AdminCell::identifier(positionId(position)),
                                        AdminCell::name(u.name.value_or(QStringLiteral("\u2014"))),
                                        AdminCell::plain(u.email.value_or(QStringLiteral("\u2014"))),
                                        AdminCell::plain(admin::roleLabel(u.role)),
                                        AdminCell::pill(statusText(u.status), admin::statusColor(u.status)),
                                        AdminCell::plain(joined.of(u.createdAt))};
            },
            std::move(from[i]));
    });
    return rows;
}

// Takes a number from begin() and shows the loading state at once. The number comes back with the
// answer, and an answer that finish() turns down changes neither the state nor the screen.
void AdminUsersPage::load() {
    const int number = state_.load.begin();
    apply();
    AdminApi().listUsers(this, [this, number](Result<AdminUsers> r) {
        // 2000 accounts take this branch, 1999 are made into rows directly below. A failed answer
        // has no list to measure, so r.ok() is tested first.
        if (r.ok() && r.value().users().size() >= kRowsOffThreadFrom) {
            // A long list's rows are made on a worker thread; the page shows
            // that it loads until they are there.
            runOffThread(
                this, [users = r.value().takeUsers()]() mutable { return rowsFor(std::move(users)); },
                [this, number, counts = r.value().counts()](QList<AdminRow> rows) {
                    // For a long list the load is finished only here, with an empty success, since
                    // the accounts themselves have already been moved into the rows. Finishing it
                    // earlier would show a table before its rows exist.
                    if (!state_.load.finish(number, Result<Unit>(Unit{}))) return;
                    state_.counts = counts;
                    state_.rows = std::move(rows);
                    apply();
                });
            return;
        }
        if (!state_.load.finish(number, r)) return;
        // After a failure the counts and rows of the load before stay in state_, but apply() shows
        // the error card instead of them.
        if (r.ok()) {
            state_.counts = r.value().counts();
            state_.rows = rowsFor(r.value().takeUsers());
        }
        apply();
    });
}

void AdminUsersPage::editUser(const AdminRow& row) {
    const AdminUser* user = userOf(row);
    // Without an id there is nothing to address the account by on the server, so no dialog opens.
    if (!user || !user->id) return;
    // The dialog's callback may run when the page is already gone; the QPointer is null then and
    // the reload is skipped.
    QPointer<AdminUsersPage> self(this);
    // The dialog copies what it needs in its constructor, so the account, which lies inside the
    // row, need not outlive this call.
    auto* dialog = new EditUserDialog(*user->id, *user, [self] {
        if (self) self->load();
    });
    AdminDialogOptions o;
    o.maxWidth = 420;
    o.radius = 24;
    o.accessibleName = QStringLiteral("Edit user");
    showAdminDialog(this, dialog, o);
}

// Calls `done` with false for a row without an account or id, with the failure if the server
// refuses, and with true after a deletion.
void AdminUsersPage::deleteUser(const AdminRow& row, Callback<bool> done) {
    const AdminUser* user = userOf(row);
    // The id is copied out of the row, so nothing that runs later has to reach into the row again.
    const std::optional<qint64> id = user ? user->id : std::nullopt;
    if (!id) {
        done(false);
        return;
    }
    // The table reports the outcome while it is shown; after the page has
    // gone the outcome shows in the window, and an open list is read again.
    ChangeNotice notice;
    notice.lists = {changes::adminUsers};
    notice.doneText = QStringLiteral("Deleted.");
    runChange<Json>(
        this, notice, [&](Callback<Json> cb) { AdminApi().deleteUser(*id, nullptr, std::move(cb)); },
        [this, done](Result<Json> r) {
            if (!r.ok()) {
                // The failure is passed on as a result of the type the table expects.
                done(r.failureAs<bool>());
                return;
            }
            // The table says "Deleted." before the reload replaces it.
            done(true);
            load();
        });
}

void AdminUsersPage::apply() {
    // Reset first, because the old table goes away with the old content. Only the lambda for the
    // loaded state sets it again, so it stays null while loading and after an error.
    table_ = nullptr;
    admin::replaceContent(content_, shown_, adminLoadContent(state_.load, [this] { load(); }, [this] {
        const auto count = [this](const char* key) { return QString::number(state_.counts.value(QString::fromLatin1(key))); };
        QWidget* stats = adminStatGrid({
            new AdminStatCard({QStringLiteral("groups_rounded"), dash::accent, QStringLiteral("Total Users"), count("total"),
                               std::nullopt, std::nullopt, std::nullopt}),
            new AdminStatCard({QStringLiteral("check_circle_rounded"), dash::green, QStringLiteral("Active"),
                               count("active"), std::nullopt, std::nullopt, std::nullopt}),
            new AdminStatCard({QStringLiteral("pause_circle_rounded"), dash::amber, QStringLiteral("Suspended"),
                               count("suspended"), std::nullopt, std::nullopt, std::nullopt}),
            new AdminStatCard({QStringLiteral("block_rounded"), dash::red, QStringLiteral("Banned"), count("banned"),
                               std::nullopt, std::nullopt, std::nullopt}),
        });
        AdminTable::Fields f;
        f.title = QStringLiteral("All Users");
        f.columns = {QStringLiteral("ID"),   QStringLiteral("Name"),   QStringLiteral("Email"),
                     QStringLiteral("Role"), QStringLiteral("Status"), QStringLiteral("Joined")};
        // Taken from state_ as they are; an apply() does not make the rows anew.
        f.rows = state_.rows;
        // One number for each column, in the same order: six headings, six numbers. Adding a
        // column means extending both lists, and also the cells made in rowsFor().
        f.flex = {2, 3, 4, 2, 2, 2};
        f.filters = {QStringLiteral("All roles"), QStringLiteral("Teacher"),      QStringLiteral("Student"),
                     QStringLiteral("Parent"),    QStringLiteral("School Admin"), QStringLiteral("Admin")};
        f.searchHint = QStringLiteral("Search name, email...");
        f.entityNoun = QStringLiteral("user");
        f.onEdit = [this](const AdminRow& row) { editUser(row); };
        f.onDelete = [this](const AdminRow& row, Callback<bool> done) { deleteUser(row, std::move(done)); };
        table_ = new AdminTable(std::move(f));
        return dashColumn({stats, dashGap(20), table_});
    }));
}
