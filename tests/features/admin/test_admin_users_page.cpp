/*
 * Tests the admin users page at two levels: its formatting and row-building functions called
 * directly, and the whole page driven by clicks and keys against a scripted backend. A page test
 * builds one Screen with the reply for the first load, waits until loading ends, acts through
 * accessible names and then checks what is shown and which requests arrived. Replies are looked up
 * by method and path, so a test sets the next one before the click that causes the request. Held
 * replies freeze a request midway, which lets the tests look at loading states and deliver answers
 * out of order.
 */
#include "core/json/json_read.h"
#include "core/network/api_client.h"
#include "core/services/admin_api.h"
#include "core/ui/label.h"
#include "core/ui/overlay_host.h"
#include "features/admin/presentation/pages/admin_pages.h"
#include "features/admin/presentation/pages/admin_users_page.h"
#include "features/admin/presentation/widgets/admin_controls.h"
#include "features/admin/presentation/widgets/admin_kit.h"
#include "features/admin/presentation/widgets/admin_table.h"
#include "support/backend_client.h"
#include "support/page_window.h"
#include "support/screen_driver.h"
#include "support/snack_reader.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>

using namespace quorvin::test;

// QTest::addColumn and QFETCH carry values in a QVariant, so Reply has to be a known metatype
// before editClosedWithoutSaving uses it as a column. The macro must stand at global scope,
// outside the namespaces.
Q_DECLARE_METATYPE(quorvin::test::Reply)

namespace {

// The creation time is fixed at 14:05 UTC, which is 06:05 on the same day in Los Angeles, so each
// account made here shows "Mar 5, 2026". The email is built from the name, so a search for a name
// matches both fields of the same account.
BackendJson account(int id, const std::string& name, const std::string& role, const std::string& status = "active") {
    return {{"id", id}, {"name", name}, {"email", name + "@quorvin.test"}, {"role", role}, {"status", status},
            {"created_at", "2026-03-05T14:05:00.000000Z"}};
}

// The default counts do not follow from the list passed in: with threeUsers the total is 40 but
// there are 3 rows. A test can therefore tell a counter taken from "counts" from one that counts
// accounts. Passing std::nullopt leaves the key out altogether instead of sending null.
BackendJson usersReply(BackendJson users, std::optional<BackendJson> counts = BackendJson{{"total", 40}, {"active", 30}, {"suspended", 6}, {"banned", 4}}) {
    BackendJson r{{"users", std::move(users)}};
    if (counts) r["counts"] = *counts;
    return r;
}

// Each account has its own role and status, so a filter or a status check singles out exactly one.
// "admin" and "school_admin" are both present to show that filtering by one does not also match
// the other.
BackendJson threeUsers() {
    return BackendJson::array({account(11, "Ama", "teacher"), account(12, "Kofi", "admin", "suspended"),
                               account(13, "Esi", "school_admin", "banned")});
}

// Everything one page test needs. Members are destroyed in reverse order, so the driver and the
// window go before the backend and the scope they were set up with. The page is a plain pointer
// that Screen never deletes itself.
struct Screen {
    TestScope scope;
    TestBackend backend;
    std::unique_ptr<PageWindow> window;
    AdminUsersPage* page = nullptr;
    std::unique_ptr<ScreenDriver> driver;

    // The order matters: the page loads its list without any click, so the backend must be in use
    // and its reply set before the page exists. The driver comes last because it needs the
    // finished window.
    explicit Screen(const Reply& reply) {
        useBackend(scope, backend);
        backend.reply("GET", "/admin/users", reply);
        page = new AdminUsersPage;
        window = std::make_unique<PageWindow>(page, 1440);
        driver = std::make_unique<ScreenDriver>(&window->window(), &backend);
    }
    ScreenDriver& screen() { return *driver; }
    // The table's rows on the shown page, as screen readers name them.
    QStringList rows() const { return driver->names(QAccessible::ListItem); }
    // The table's footer, "Showing 1–8 of 40" or "No entries".
    QString footer() const {
        // Takes the first static text of either form. When no table is shown there is no match and
        // the result is an empty string, which no footer check accepts.
        for (const QString& t : driver->names(QAccessible::StaticText))
            if (t.startsWith(QLatin1String("Showing ")) || t == QLatin1String("No entries")) return t;
        return {};
    }
    QString search() const {
        // A missing field gives "(none)", not an empty string, so a comparison with QString()
        // passes only when the field is there and empty.
        auto* field = qobject_cast<QLineEdit*>(driver->find(QAccessible::EditableText, QStringLiteral("Search name, email...")));
        return field ? field->text() : QStringLiteral("(none)");
    }
    QString filter() const {
        auto* menu = qobject_cast<QComboBox*>(driver->find(QAccessible::ComboBox, QStringLiteral("Filter")));
        return menu ? menu->currentText() : QStringLiteral("(none)");
    }
    // A long list's rows take seconds under the sanitizer on a busy machine;
    // waiting longer costs nothing when it is there sooner.
    bool loaded() { return screen().waitFor([this] { return !page->isLoading(); }, 30000); }
    // Counts the list requests the backend has received since the Screen was made, so the page's
    // own first load is already 1 and each reload adds one.
    int loads() const { return int(backend.requestsTo("GET", "/admin/users").size()); }
    QString value(const QString& label) const {
        // isVisibleTo(page) asks whether the card is hidden within the page, whatever the state of
        // the window. A card that exists but is hidden, or is absent after a failed load, gives
        // "(none)".
        for (auto* c : page->findChildren<AdminStatCard*>())
            if (c->fields().label == label && c->isVisibleTo(page)) return c->fields().value;
        return QStringLiteral("(none)");
    }
    // Null when no dialog is open; the tests use that both to wait for a dialog and to wait for
    // its end.
    ui::Modal* modal() { return ui::OverlayHost::of(&window->window())->topModal(); }
    QString snack() { return shownSnackText(&window->window()); }
    // A button of the open dialog.
    ui::Tappable* dialogButton(const QString& name) {
        if (!modal()) return nullptr;
        // Searches only below the open dialog and compares the whole name, so "Delete" finds the
        // confirming button and not a row's "Delete Esi" on the page behind it.
        for (auto* t : modal()->findChildren<ui::Tappable*>())
            if (t->accessibleName() == name && t->isVisible()) return t;
        return nullptr;
    }
    // True means that the button was found and a click was sent, not that the click had an effect.
    // Callers check the request, the message or the dialog's closing afterwards.
    bool clickInDialog(const QString& name) {
        ui::Tappable* t = dialogButton(name);
        if (!t) return false;
        QTest::mouseClick(t, Qt::LeftButton);
        return true;
    }
};

}  // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table for the slot of
// the same name, which then runs once per row, and the names given to QFETCH must match the column
// titles. Page tests build their own Screen, so no page or backend state passes from one to the
// next.
class TestAdminUsersPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Joined dates in local time (the tests run in Los Angeles).
    void joinedDate_data() {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("shown");
        // A null QString stands for an absent stamp: joinedDate() below turns it into
        // std::nullopt, while the "empty" row arrives as a present but empty text. Both must give
        // the dash.
        QTest::newRow("absent") << QString() << "\u2014";
        QTest::newRow("empty") << "" << "\u2014";
        QTest::newRow("not a date") << "yesterday" << "\u2014";
        QTest::newRow("impossible day") << "2026-02-30" << "\u2014";
        QTest::newRow("utc afternoon") << "2026-03-05T22:05:00Z" << "Mar 5, 2026";
        // Los Angeles is 8 hours behind UTC in early March, so 03:00 on the 6th is 19:00 on the
        // 5th. A version that took the date straight from the text would fail here.
        QTest::newRow("utc early morning is the day before") << "2026-03-06T03:00:00Z" << "Mar 5, 2026";
        QTest::newRow("microseconds") << "2026-12-01T20:00:00.000000Z" << "Dec 1, 2026";
        // 23:30 at +01:00 is 22:30 UTC and 14:30 in Los Angeles, still the 9th.
        QTest::newRow("offset") << "2026-01-09T23:30:00+01:00" << "Jan 9, 2026";
        QTest::newRow("date alone") << "2026-01-09" << "Jan 9, 2026";
        QTest::newRow("blank between date and time") << "2026-07-04 12:00:00" << "Jul 4, 2026";
    }
    void joinedDate() {
        QFETCH(QString, stamp);
        QFETCH(QString, shown);
        QCOMPARE(admin::joinedDate(stamp.isNull() ? std::nullopt : std::optional<QString>(stamp)), shown);
    }

    // The dates of a long list read as joinedDate reads each one, in zones
    // with summer time, half hours and none, across their changes.
    void joinedDatesOfAList() {
        const QByteArray zone = qgetenv("TZ");
        // The fixed seed gives the same stamps on each run, so a failure can be repeated.
        QRandomGenerator rng(5);
        for (const char* tz : {"America/Los_Angeles", "Australia/Lord_Howe", "Asia/Kolkata", "Pacific/Apia", "UTC"}) {
            qputenv("TZ", tz);
            // Made anew inside the loop, after TZ is set, so that no zone is checked with an
            // object made under the previous one.
            const admin::JoinedDates dates;
            // The first four stamps surround the Los Angeles clock changes of 2026: 09:59:59Z on
            // March 8 is 01:59:59 standard time and one second later it is 03:00 summer time.
            // Others lie before 1970, or just past the last second a signed 32-bit time can hold
            // (2038-01-19T03:14:07Z), or cannot be read as dates at all.
            QStringList stamps = {"2026-03-08T09:59:59Z", "2026-03-08T10:00:00Z", "2026-11-01T08:59:59Z",
                                  "2026-11-01T09:00:00Z", "1969-12-31T23:00:00Z", "1971-01-01T00:00:00Z",
                                  "2037-12-31T23:59:59Z", "2038-01-19T03:14:08Z", "0099-05-05T12:00:00Z",
                                  "2026-01-09T23:30:00+01:00", "2026-07-04 12:00:00", "2026-01-09", "nonsense", ""};
            for (int i = 0; i < 3000; ++i) {
                // Random seconds from 1970 up to 2,200,000,000, which falls in 2039, so the stamps
                // also pass the 32-bit limit.
                const qint64 secs = qint64(rng.bounded(quint64(2200000000)));
                stamps << QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString(Qt::ISODate);
            }
            for (const QString& stamp : stamps) QCOMPARE(dates.of(stamp), admin::joinedDate(stamp));
            QCOMPARE(dates.of(std::nullopt), admin::joinedDate(std::nullopt));
        }
        // An unset TZ must be unset again: setting it to an empty value is a different state from
        // having none.
        if (zone.isNull()) qunsetenv("TZ");
        else qputenv("TZ", zone);
    }

    void labelsAndColours() {
        QCOMPARE(admin::roleLabel(QStringLiteral("gov_officer")), QStringLiteral("Gov Officer"));
        QCOMPARE(admin::roleLabel(QStringLiteral("school_admin")), QStringLiteral("School Admin"));
        QCOMPARE(admin::roleLabel(QStringLiteral("wizard")), QStringLiteral("wizard"));
        QCOMPARE(admin::roleLabel(std::nullopt), QStringLiteral("\u2014"));
        // An absent status has its own colour, while "Active" with a capital gets the same one as
        // the unknown "pending" in rowCells: the match is on the exact text.
        QCOMPARE(admin::statusColor(std::nullopt), QColor(0xFF00C853));
        QCOMPARE(admin::statusColor(QStringLiteral("suspended")), QColor(0xFFFFB300));
        QCOMPARE(admin::statusColor(QStringLiteral("banned")), QColor(0xFFF44336));
        QCOMPARE(admin::statusColor(QStringLiteral("Active")), QColor(0xFF2D4FFF));
        // Padded to two digits at least and never cut: 1 gives U-01, 100 gives U-100.
        QCOMPARE(AdminUsersPage::positionId(1), QStringLiteral("U-01"));
        QCOMPARE(AdminUsersPage::positionId(10), QStringLiteral("U-10"));
        QCOMPARE(AdminUsersPage::positionId(100), QStringLiteral("U-100"));
    }

    // A list long enough for its rows to be made off the UI thread reads as a
    // short one: loading until the rows are there, then every account in
    // order, searchable; a newer load's answer wins over an older one.
    void aLongListReadsAsAShortOne_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("short") << 40;
        QTest::newRow("long") << 30000;
    }
    void aLongListReadsAsAShortOne() {
        QFETCH(int, count);
        BackendJson list = BackendJson::array();
        // Numbering from 1 makes the id, the name and the position agree, so the last account is
        // user40 at U-40 in the short case.
        for (int i = 1; i <= count; ++i) list.push_back(account(i, "user" + std::to_string(i), i % 2 ? "teacher" : "parent"));
        Screen s(Reply::json(usersReply(list, std::nullopt)));
        QVERIFY(s.loaded());
        QVERIFY(s.page->table());
        QCOMPARE(s.value(QStringLiteral("Total Users")), QString::number(count));
        QCOMPARE(s.footer(), QStringLiteral("Showing 1\u20138 of %1").arg(count));
        // Rounds up in whole numbers. With 8 rows to a page, 40 accounts give 47 / 8 = 5 pages and
        // 30000 give 30007 / 8 = 3750.
        const int pages = (count + AdminTable::pageSize - 1) / AdminTable::pageSize;
        QVERIFY(s.screen().has(QAccessible::StaticText, QStringLiteral("1 / %1").arg(pages)));
        const QStringList shown = s.rows();
        QCOMPARE(int(shown.size()), AdminTable::pageSize);
        QCOMPARE(shown.first(), QStringLiteral("user1"));
        QVERIFY(s.screen().has(QAccessible::StaticText, QStringLiteral("U-01")));
        // The last row shows the last account and acts on it.
        const QString lastName = QStringLiteral("user%1").arg(count);
        // The highest number is contained in no other name of the list, so this search leaves
        // exactly one row. Its position id must still be that of the full list, not 1.
        QVERIFY(s.screen().type(QAccessible::EditableText, QStringLiteral("Search name, email..."), lastName));
        QCOMPARE(s.rows(), QStringList{lastName});
        QVERIFY(s.screen().has(QAccessible::StaticText, AdminUsersPage::positionId(count)));
        QVERIFY(s.screen().has(QAccessible::StaticText, QStringLiteral("Mar 5, 2026")));
        // Refused, so that no reload follows.
        s.backend.reply("DELETE", "/admin/users/" + QByteArray::number(count), Reply::message(500, QStringLiteral("Boom")));
        QVERIFY2(s.screen().click(QAccessible::Button, QStringLiteral("Delete ") + lastName), s.screen().why());
        QVERIFY(s.clickInDialog(QStringLiteral("Delete")));
        QVERIFY(s.screen().waitForRequest("DELETE", "/admin/users/" + QByteArray::number(count)));
        QVERIFY(s.screen().waitFor([&] { return s.snack() == QLatin1String("Could not delete. Please try again."); }));

        // Refresh twice; the first answer comes last and is dropped.
        BackendJson fewer = BackendJson::array({account(1, "only", "admin")});
        s.backend.reply("GET", "/admin/users", Reply::json(usersReply(list, std::nullopt)).hold());
        QVERIFY(s.screen().click(QAccessible::Button, "Refresh"));
        // The first refresh has to reach the backend while the held reply is in force; replacing
        // the reply earlier would let both requests get the short list at once.
        QVERIFY(s.backend.waitForRequest("GET", "/admin/users"));
        QVERIFY(s.page->isLoading());
        s.backend.reply("GET", "/admin/users", Reply::json(usersReply(fewer, std::nullopt)));
        QVERIFY(s.screen().click(QAccessible::Button, "Refresh"));
        QVERIFY(s.loaded());
        // The first answer now, to a client that may have let it go.
        s.backend.releaseAll();
        QVERIFY(s.backend.waitForIdle());
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        // A dropped answer could still have rows in the making. Waiting for the pool and then
        // running the event loop gives any late result its chance to reach the page, so the checks
        // below would catch it.
        QThreadPool::globalInstance()->waitForDone(30000);
        QCoreApplication::processEvents();
        QVERIFY(!s.page->isLoading());
        QVERIFY(s.page->table());
        QCOMPARE(s.footer(), QStringLiteral("Showing 1\u20131 of 1"));
        QCOMPARE(s.rows(), QStringList{"only"});
    }

    // The page closed while a long list's rows are made hears nothing more.
    void closedWhileRowsAreMade() {
        BackendJson list = BackendJson::array();
        for (int i = 1; i <= 30000; ++i) list.push_back(account(i, "user" + std::to_string(i), "teacher"));
        Screen s(Reply::json(usersReply(list, std::nullopt)));
        QVERIFY(s.backend.waitForRequest("GET", "/admin/users"));
        // No pending request means that the client is done with the answer, so the page is deleted
        // after the network part, when the work left is making 30000 rows.
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        QPointer<AdminUsersPage> page(s.page);
        delete s.page;
        QVERIFY(!page);
        // Keeps the Screen from holding a dangling pointer for the rest of the test.
        s.page = nullptr;
        // The workers must end first; only then does the wait below cover whatever they posted to
        // the UI thread.
        QThreadPool::globalInstance()->waitForDone(30000);
        QTest::qWait(50);  // checks that nothing reaches the closed page
    }

    // The cells of one account: position id, dashes for what is missing,
    // the status raised at its first letter in its colour.
    void rowCells() {
        QList<AdminUser> users;
        // The three records cover a missing status, an unknown one and one in capitals. Fields
        // left out are read as absent and do not make the record fail.
        for (const Json& u : {Json{{"id", 1}}, Json{{"id", 2}, {"name", "Ama"}, {"status", "pending"}, {"role", "gov_officer"}},
                              Json{{"id", 3}, {"status", "ACTIVE"}}})
            users << readRecord(u, &AdminUser::read).value();
        // rowsFor gives no cells yet; calling cells() makes them. The none_of check must therefore
        // come before texts() is first used.
        const QList<AdminRow> rows = AdminUsersPage::rowsFor(users);
        // Made when shown or searched, not before.
        QVERIFY(std::none_of(rows.begin(), rows.end(), [](const AdminRow& r) { return r->cellsMade(); }));
        auto texts = [&](int i) {
            QStringList out;
            for (const AdminCell& c : rows.at(i)->cells()) out << c.text;
            return out;
        };
        // The cells are position, name, email, role, status and joined date. A missing status
        // reads "Active" instead of a dash, in the colour for an absent status.
        QCOMPARE(texts(0), (QStringList{"U-01", "\u2014", "\u2014", "\u2014", "Active", "\u2014"}));
        QCOMPARE(*rows.at(0)->cells().at(4).pillColor, QColor(0xFF00C853));
        QCOMPARE(texts(1), (QStringList{"U-02", "Ama", "\u2014", "Gov Officer", "Pending", "\u2014"}));
        QCOMPARE(*rows.at(1)->cells().at(4).pillColor, QColor(0xFF2D4FFF));
        // Only the first letter is raised and the rest is left alone, so "ACTIVE" stays as it is
        // and, not being an exact match, gets the colour of unknown statuses.
        QCOMPARE(texts(2).at(4), QStringLiteral("ACTIVE"));
        QCOMPARE(*rows.at(2)->cells().at(4).pillColor, QColor(0xFF2D4FFF));
        QVERIFY(rows.at(1)->cells().at(1).primary && rows.at(1)->cells().at(0).mono);
        // Each row carries the account it shows, for its edit and delete.
        const AdminUser* second = std::any_cast<AdminUser>(&rows.at(1)->raw());
        // The pointer form of any_cast gives null when the row holds another type, so a mismatch
        // fails here instead of throwing.
        QVERIFY(second);
        QCOMPARE(second->id.value_or(-1), 2);
        QCOMPARE(second->name.value_or(QString()), QStringLiteral("Ama"));
    }

    // A long list's rows (made on several threads) are the rows of its
    // accounts one by one, in order, each with its position.
    void longListRowsInOrder() {
        static const char* const roles[] = {"teacher", "gov_officer", "unknown", "admin"};
        static const char* const stamps[] = {"2026-03-05T14:05:00.000000Z", "2024-01-01", "", "2025-12-31T23:30:00-05:00"};
        QList<AdminUser> users;
        for (int i = 0; i < 5000; ++i) {
            Json u{{"id", i}, {"name", "user " + std::to_string(i)}, {"role", roles[i % 4]}, {"created_at", stamps[i % 4]}};
            // Every seventh account, starting with the first, has no status; of the others,
            // multiples of 3 are banned. So 0 and 21 have none, 3 is banned and 4 is active.
            if (i % 7) u["status"] = i % 3 ? "active" : "banned";
            users << readRecord(u, &AdminUser::read).value();
        }
        const QList<AdminRow> rows = AdminUsersPage::rowsFor(users);
        QCOMPARE(rows.size(), users.size());
        for (int i = 0; i < users.size(); ++i) {
            // A list of one always starts at U-01, so the first cell cannot be compared with this
            // row. It is checked against the position in the long list instead (i = 4999 gives
            // U-5000), and the loop below starts at cell 1.
            const AdminRow alone = AdminUsersPage::rowsFor({users.at(i)}).first();
            const QList<AdminCell>& cells = rows.at(i)->cells();
            QCOMPARE(cells.size(), alone->cells().size());
            QCOMPARE(cells.at(0).text, AdminUsersPage::positionId(i + 1));
            for (int c = 1; c < cells.size(); ++c) {
                QCOMPARE(cells.at(c).text, alone->cells().at(c).text);
                QVERIFY(cells.at(c).pillColor == alone->cells().at(c).pillColor);
            }
            // The ids start at 0, so the fallback is -1: a lost id cannot pass for the first
            // account.
            QCOMPARE(std::any_cast<AdminUser>(&rows.at(i)->raw())->id.value_or(-1), i);
        }
    }

    // Counters and rows; the role filters match the labels.
    void loadsCountersAndRows() {
        Screen s(Reply::json(usersReply(threeUsers())));
        QVERIFY(s.loaded());
        // 40 comes from the reply's counts, although only three accounts are listed.
        QCOMPARE(s.value("Total Users"), QStringLiteral("40"));
        QCOMPARE(s.value("Active"), QStringLiteral("30"));
        QCOMPARE(s.value("Suspended"), QStringLiteral("6"));
        QCOMPARE(s.value("Banned"), QStringLiteral("4"));
        QVERIFY(s.page->table());
        QCOMPARE(s.rows(), (QStringList{"Ama", "Kofi", "Esi"}));
        QVERIFY(s.screen().has(QAccessible::StaticText, QStringLiteral("Mar 5, 2026")));
        QWidget* menu = s.screen().find(QAccessible::ComboBox, QStringLiteral("Filter"));
        QVERIFY2(menu, s.screen().why());
        menu->setFocus();
        // End picks the last entry and Up the one before it. "Admin" must leave out Esi, whose
        // label "School Admin" contains the same word.
        QTest::keyClick(menu, Qt::Key_End);
        QCOMPARE(s.filter(), QStringLiteral("Admin"));
        QCOMPARE(s.rows(), QStringList{"Kofi"});
        QTest::keyClick(menu, Qt::Key_Up);
        QCOMPARE(s.filter(), QStringLiteral("School Admin"));
        QCOMPARE(s.rows(), QStringList{"Esi"});
    }

    // Without counts the total is the number of accounts.
    void noCounts() {
        Screen s(Reply::json(usersReply(threeUsers(), std::nullopt)));
        QVERIFY(s.loaded());
        QCOMPARE(s.value("Total Users"), QStringLiteral("3"));
        // Esi is banned, yet the counter is 0: without counts only the total is worked out from
        // the list, and the statuses are not tallied.
        QCOMPARE(s.value("Banned"), QStringLiteral("0"));
    }

    // A failed load shows the message and "Retry"; while loading only the
    // progress shows; each load brings a fresh table.
    void errorRetryAndFreshTable() {
        Screen s(Reply::message(500, QString()));
        // isLoading() also turns false after a failure, so loaded() says only that the load ended.
        // The backend's message is empty here, which makes the page show its general text.
        QVERIFY(s.loaded());
        QCOMPARE(*s.page->error(), QStringLiteral("Something went wrong on our end. Please try again shortly."));
        QVERIFY(s.screen().has(QAccessible::StaticText, *s.page->error()));
        QVERIFY(!s.page->table());
        QVERIFY(s.value("Total Users") == QLatin1String("(none)"));

        s.backend.reply("GET", "/admin/users", Reply::json(usersReply(threeUsers())).hold());
        QVERIFY2(s.screen().click(QAccessible::Button, QStringLiteral("Retry")), s.screen().why());
        QVERIFY(s.page->isLoading());
        QVERIFY(!s.page->table());
        QVERIFY(!s.screen().has(QAccessible::Button, QStringLiteral("Retry")));
        // The request must have arrived and be held before release() has anything to let go. Until
        // then the page has to stay in its loading state.
        QVERIFY(s.backend.waitForHeld(1));
        QVERIFY(s.page->isLoading());
        QVERIFY(s.backend.release());
        s.backend.reply("GET", "/admin/users", Reply::json(usersReply(threeUsers())));
        QVERIFY(s.loaded());
        QVERIFY(s.page->table());
        // Lower case finds "Ama", so the search ignores case. The text also leaves a state behind
        // that the refresh below must clear.
        QVERIFY(s.screen().type(QAccessible::EditableText, QStringLiteral("Search name, email..."), QStringLiteral("ama")));
        QCOMPARE(s.rows(), QStringList{"Ama"});

        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Refresh")));
        // This wait works because a click turns isLoading() on at once, as checked after "Retry"
        // above; otherwise it could return before the new load began.
        QVERIFY(s.loaded());
        // The failed first load, the retry and the refresh.
        QCOMPARE(s.loads(), 3);
        QCOMPARE(s.search(), QString());
        QCOMPARE(s.rows().size(), 3);
    }

    // Two loads at once: the newer answer wins.
    void newerLoadWins() {
        Screen s(Reply::json(usersReply(threeUsers())).hold());
        // Ties the held reply to the first request before the next line replaces it for the
        // second.
        QVERIFY(s.backend.waitForHeld(1));
        s.backend.reply("GET", "/admin/users", Reply::json(usersReply(BackendJson::array({account(1, "Yaw", "parent")}))));
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Refresh")));
        QVERIFY(s.loaded());
        // The older answer arrives now.
        QVERIFY(s.backend.release());
        QVERIFY(s.backend.waitForIdle());
        // Until the client has finished with the old answer, the rows would look right even if
        // that answer were about to overwrite them.
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        QCOMPARE(s.rows(), QStringList{"Yaw"});
    }

    // Edit: the trimmed name and the chosen status in one PUT, then a reload;
    // a refusal keeps the dialog with its message until a save succeeds.
    void editSavesAndReloads() {
        Screen s(Reply::json(usersReply(threeUsers())));
        QVERIFY(s.loaded());
        s.backend.reply("PUT", "/admin/users/11", Reply::message(422, QStringLiteral("The name is too short.")));
        QVERIFY2(s.screen().click(QAccessible::Button, QStringLiteral("Edit Ama")), s.screen().why());
        QVERIFY(s.screen().waitFor([&] { return s.modal() != nullptr; }));
        QVERIFY(s.screen().has(QAccessible::StaticText, QStringLiteral("Ama@quorvin.test")));
        auto* name = qobject_cast<QLineEdit*>(s.screen().find(QAccessible::EditableText, QStringLiteral("Full name")));
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("Ama"));
        // The field opens with the current name, so it is emptied first and then holds exactly the
        // typed text, spaces included.
        name->clear();
        QVERIFY(s.screen().type(QAccessible::EditableText, QStringLiteral("Full name"), QStringLiteral("  Ama Mensah ")));
        auto* status = s.modal()->findChild<AdminDropdown*>();
        QVERIFY(status);
        QCOMPARE(status->accessibleName(), QStringLiteral("Status"));
        QCOMPARE(status->currentText(), QStringLiteral("Active"));
        status->setFocus();
        QTest::keyClick(status, Qt::Key_Down);
        QCOMPARE(status->currentText(), QStringLiteral("Suspended"));
        QVERIFY(s.clickInDialog(QStringLiteral("Save changes")));
        QVERIFY(s.screen().waitFor(QAccessible::AlertMessage, QStringLiteral("The name is too short.")));
        QVERIFY(s.modal());
        QCOMPARE(s.loads(), 1);
        auto put = s.backend.requestsTo("PUT", "/admin/users/11");
        QCOMPARE(put.size(), 1);
        // Comparing the whole body also proves that neither email nor role is sent along.
        QCOMPARE(QString::fromStdString(put.first().json()->dump()), QString::fromStdString((BackendJson{{"name", "Ama Mensah"}, {"status", "suspended"}}).dump()));

        // The dialog is still open with its values, so the second save needs no typing.
        s.backend.reply("PUT", "/admin/users/11", Reply::json({{"user", {{"id", 11}}}}));
        QVERIFY(s.clickInDialog(QStringLiteral("Save changes")));
        QVERIFY(s.screen().waitFor([&] { return !s.modal(); }));
        // Waits for the reload's request before loaded(), which would return at once if the reload
        // had not begun.
        QVERIFY(s.screen().waitFor([&] { return s.loads() == 2; }));
        QVERIFY(s.loaded());
        QCOMPARE(s.snack(), QString());
    }

    // Cancel or the close button: nothing is sent and nothing reloads. Closed
    // during a save, the save still ends visibly: once it succeeds the window
    // says so and the list reloads (it shows the change); a refusal is said
    // and nothing reloads.
    void editClosedWithoutSaving_data() {
        // "how" is the button to press, or "saving" for closing with a save under way. "loads" is
        // the total at the end, so 1 means no reload, and an empty "snack" means that nothing is
        // said.
        QTest::addColumn<QString>("how");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<int>("loads");
        QTest::addColumn<QString>("snack");
        const Reply saved = Reply::json({{"user", {{"id", 12}}}}).hold();
        QTest::newRow("cancel") << "Cancel" << saved << 1 << "";
        QTest::newRow("close") << "Close" << saved << 1 << "";
        QTest::newRow("close while saving") << "saving" << saved << 2 << "User saved.";
        QTest::newRow("close while a refused save runs")
            << "saving" << Reply::message(422, QStringLiteral("No.")).hold() << 1 << "No.";
    }
    void editClosedWithoutSaving() {
        QFETCH(QString, how);
        QFETCH(Reply, reply);
        QFETCH(int, loads);
        QFETCH(QString, snack);
        Screen s(Reply::json(usersReply(threeUsers())));
        QVERIFY(s.loaded());
        s.backend.reply("PUT", "/admin/users/12", reply);
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Edit Kofi")));
        QVERIFY(s.screen().waitFor([&] { return s.modal() != nullptr; }));
        if (how == QLatin1String("saving")) {
            // A blank name goes as the empty text.
            auto* name = qobject_cast<QLineEdit*>(s.screen().find(QAccessible::EditableText, QStringLiteral("Full name")));
            name->clear();
            QVERIFY(s.clickInDialog(QStringLiteral("Save changes")));
            auto put = s.screen().waitForRequest("PUT", "/admin/users/12");
            QVERIFY(put);
            // The status was not touched, so Kofi's own "suspended" goes along with the empty
            // name.
            QCOMPARE(put->json()->dump(), (BackendJson{{"name", ""}, {"status", "suspended"}}).dump());
            QVERIFY(s.backend.waitForHeld(1));
            // During a save "Cancel" is disabled, but "Close" still works and does not stop the
            // request.
            QVERIFY(!s.dialogButton(QStringLiteral("Cancel"))->isEnabled());
            QVERIFY(s.clickInDialog(QStringLiteral("Close")));
        } else {
            QVERIFY(s.clickInDialog(how));
        }
        QVERIFY(s.screen().waitFor([&] { return !s.modal(); }));
        // Released only once the dialog is gone, so the answer arrives with no dialog left to show
        // it.
        if (how == QLatin1String("saving")) QVERIFY(s.backend.release());
        if (loads > 1) QVERIFY(s.screen().waitFor([&] { return s.loads() == loads; }));
        if (!snack.isEmpty()) QVERIFY(s.screen().waitFor([&] { return s.snack() == snack; }));
        QTest::qWait(400);  // checks that nothing more loads or is said
        QCOMPARE(s.loads(), loads);
        QVERIFY(s.loaded());
        QCOMPARE(s.snack(), snack);
        if (how != QLatin1String("saving")) QCOMPARE(s.backend.requestsTo("PUT", "/admin/users/12").size(), 0);
    }

    // Delete after the table's confirmation: DELETE, "Deleted." and a reload;
    // a failure says so and keeps the list.
    void deleteUser() {
        Screen s(Reply::json(usersReply(threeUsers())));
        QVERIFY(s.loaded());
        // The backend's own text "Boom" must not appear; a failed delete shows a fixed message.
        s.backend.reply("DELETE", "/admin/users/13", Reply::message(500, QStringLiteral("Boom")));
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Delete Esi")));
        QVERIFY(s.screen().has(QAccessible::StaticText, QStringLiteral("Delete this user?")));
        QVERIFY(s.clickInDialog(QStringLiteral("Delete")));
        QVERIFY(s.screen().waitFor([&] { return s.snack() == QLatin1String("Could not delete. Please try again."); }));
        QCOMPARE(s.loads(), 1);
        QVERIFY(s.page->table());

        s.backend.reply("DELETE", "/admin/users/13", Reply::json({{"deleted", true}}));
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Delete Esi")));
        QVERIFY(s.screen().waitFor([&] { return s.modal() != nullptr; }));
        QVERIFY(s.clickInDialog(QStringLiteral("Delete")));
        auto del = s.screen().waitForRequest("DELETE", "/admin/users/13");
        QVERIFY(del);
        QVERIFY(del->body.isEmpty());
        // The reload follows the answer to the DELETE, so its request is awaited before loaded().
        QVERIFY(s.screen().waitFor([&] { return s.loads() == 2; }));
        QVERIFY(s.loaded());
        QCOMPARE(s.snack(), QStringLiteral("Deleted."));
    }

    // An account whose id is not a whole number can be neither edited nor deleted.
    void idNotAnInteger() {
        // The id is the text "7". It looks like a number but is not converted, so the account
        // counts as having no usable id.
        Screen s(Reply::json(usersReply(BackendJson::array({{{"id", "7"}, {"name", "Odd"}}}))));
        QVERIFY(s.loaded());
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Edit Odd")));
        QTest::qWait(30);  // checks that no dialog opens
        QVERIFY(!s.modal());
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Delete Odd")));
        // The confirmation still opens for such a row; it is the confirmed delete that sends
        // nothing.
        QVERIFY(s.clickInDialog(QStringLiteral("Delete")));
        QTest::qWait(50);  // checks that nothing is sent
        // The one request is the first load of the list; this count covers all methods and paths.
        QCOMPARE(s.backend.requests().size(), 1);
        QCOMPARE(s.snack(), QString());
    }
};

// The class has Q_OBJECT in a .cpp file, so its moc output is included below, after the full class
// definition it depends on.
QUORVIN_TEST(TestAdminUsersPage)
#include "test_admin_users_page.moc"
