/*
 * Shows the admin dashboard page in a window, against a backend with scripted answers, and reads
 * the result back from widgets and accessible names. Screen sets the reply for the overview
 * request first and then creates page, window and driver, so the first load finds its answer. The
 * tests cover the time before an answer, a failed or unreadable one, a full one, and the parts
 * that do not depend on data. Request counts show what was sent: one for the load, a second after
 * "Retry".
 */
#include "core/json/json_read.h"
#include "core/services/admin_api.h"
#include "core/ui/label.h"
#include "core/ui/overlay_host.h"
#include "features/admin/presentation/pages/admin_dashboard_page.h"
#include "features/admin/presentation/widgets/admin_kit.h"
#include "features/admin/presentation/widgets/admin_table.h"
#include "features/dashboard/presentation/widgets/dashboard_stats.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"
#include "support/backend_client.h"
#include "support/page_window.h"
#include "support/screen_driver.h"
#include "support/snack_reader.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QtTest>

using namespace quorvin::test;

// QTest keeps data columns in a QVariant, which needs these types declared. The macro has to stand
// outside any namespace and before the first column of its type.
Q_DECLARE_METATYPE(quorvin::test::Reply)
Q_DECLARE_METATYPE(quorvin::test::BackendJson)

namespace {

// Members are destroyed in reverse: the driver, then the window, then backend and scope, so the
// window does not outlive the services set up for it.
struct Screen {
    TestScope scope;
    TestBackend backend;
    std::unique_ptr<PageWindow> window;
    AdminDashboardPage* page = nullptr;
    std::unique_ptr<ScreenDriver> driver;

    explicit Screen(const Reply& reply, int width = 1440, int height = 900) {
        useBackend(scope, backend);
        backend.reply("GET", "/admin/overview", reply);
        page = new AdminDashboardPage;
        window = std::make_unique<PageWindow>(page, width, height);
        driver = std::make_unique<ScreenDriver>(&window->window(), &backend);
    }
    ScreenDriver& screen() { return *driver; }
    // Lists the stat cards that are not hidden, looking at the card and its direct parent only.
    // The order is that of the object tree, which loaded() compares with its list of labels.
    QList<AdminStatCard*> tiles() const {
        QList<AdminStatCard*> out;
        for (auto* c : page->findChildren<AdminStatCard*>())
            if (!c->isHidden() && c->parentWidget() && !c->parentWidget()->isHidden()) out << c;
        return out;
    }
    // Gives "(none)" when no shown card has that label, so a missing card cannot be mistaken for
    // one that says 0.
    QString value(const QString& label) const {
        for (AdminStatCard* c : tiles())
            if (c->fields().label == label) return c->fields().value;
        return QStringLiteral("(none)");
    }
    // isVisibleTo(page) asks whether the avatar would be seen with the page shown, whatever state
    // the window is in.
    QList<DashPersonAvatar*> avatars() const {
        QList<DashPersonAvatar*> out;
        for (auto* a : page->findChildren<DashPersonAvatar*>())
            if (a->isVisibleTo(page)) out << a;
        return out;
    }
};

// A field given as nullopt is left out of the object altogether, which is a different case from a
// blank text.
BackendJson user(std::optional<std::string> name, std::optional<std::string> role, std::optional<std::string> country) {
    BackendJson u = BackendJson::object();
    if (name) u["name"] = *name;
    if (role) u["role"] = *role;
    if (country) u["country"] = *country;
    return u;
}

}  // namespace

class TestAdminDashboardPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roleAndLine_data() {
        QTest::addColumn<BackendJson>("user");
        QTest::addColumn<QString>("line");
        QTest::newRow("school admin with a country") << user("Yaw", "school_admin", "Ghana") << "School \u00b7 Ghana";
        // Blanks alone count as no country, and the separating dot goes with it.
        QTest::newRow("blank country") << user("Yaw", "school_admin", "   ") << "School";
        QTest::newRow("neither") << user(std::nullopt, std::nullopt, std::nullopt) << "User";
        QTest::newRow("teacher") << user("A", "teacher", "Kenya") << "Teacher \u00b7 Kenya";
        // A role without a label of its own keeps its letters, with the underscore turned into a
        // space.
        QTest::newRow("other roles keep their text") << user("A", "district_officer", std::nullopt) << "district officer";
        QTest::newRow("admin stays admin") << user("A", "admin", std::nullopt) << "admin";
    }
    void roleAndLine() {
        QFETCH(BackendJson, user);
        QFETCH(QString, line);
        QCOMPARE(AdminDashboardPage::newestUserLine(readRecord(user, &AdminUser::read).value()), line);
    }

    // Until an answer arrives: zeros and "No users yet", no error anywhere.
    void startValuesWhileLoading() {
        // The held reply has 5 users in it, so a 0 on the card is the page's starting value and
        // nothing from the answer.
        Screen s(Reply::json({{"stats", {{"total_users", 5}}}}).hold());
        // The request has to be at the backend first; otherwise the zeros could be read before any
        // load had started.
        QVERIFY(s.backend.waitForHeld(1));
        QCOMPARE(s.value("Total Users"), QStringLiteral("0"));
        QCOMPARE(s.value("Active Subscriptions"), QStringLiteral("0"));
        QCOMPARE(s.value("Schools"), QStringLiteral("0"));
        QVERIFY(s.screen().has(QAccessible::StaticText, QStringLiteral("No users yet")));
        QVERIFY(!s.screen().has(QAccessible::Button, QStringLiteral("Retry")));
        QCOMPARE(shownSnackText(&s.window->window()), QString());
    }

    // A failed or unreadable answer shows no figures and no "No users yet" as
    // if the server had sent them: its message and "Retry", which reads again.
    void aFailedLoadSaysSoWithRetry_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("server error") << Reply::message(500, QStringLiteral("Down")) << QStringLiteral("Down");
        // The text "12" is not converted: one counter of the wrong type makes the whole answer
        // unreadable.
        QTest::newRow("counter as text")
            << Reply::json({{"stats", {{"total_users", "12"}}}, {"newest_users", BackendJson::array()}}) << QString();
        // The counter is fine here and only a list entry is not, yet the 5 must not show either:
        // an answer is taken whole or not at all.
        QTest::newRow("user not an object")
            << Reply::json({{"stats", {{"total_users", 5}}}, {"newest_users", {1}}}) << QString();
    }
    void aFailedLoadSaysSoWithRetry() {
        QFETCH(Reply, reply);
        QFETCH(QString, message);
        Screen s(reply);
        QVERIFY2(s.screen().waitFor(QAccessible::Button, QStringLiteral("Retry")), s.screen().why());
        // Rows with an empty message leave the wording open and check only "Retry" and the missing
        // figures.
        if (!message.isEmpty()) QVERIFY(s.screen().has(QAccessible::StaticText, message));
        // Not "0" as while loading: after a failure no card with this label is shown.
        QCOMPARE(s.value("Total Users"), QStringLiteral("(none)"));
        QCOMPARE(s.value("Schools"), QStringLiteral("(none)"));
        QVERIFY(!s.screen().has(QAccessible::StaticText, QStringLiteral("No users yet")));

        BackendJson newest = BackendJson::array();
        newest.push_back(user("Ama Mensah", "teacher", "Ghana"));
        // The good answer replaces the bad one before the click, so the second request gets it.
        s.backend.reply("GET", "/admin/overview",
                        Reply::json({{"stats", {{"total_users", 7}, {"schools", 2}, {"active_subscriptions", 3}}},
                                     {"newest_users", newest}}));
        QVERIFY(s.screen().activate(QAccessible::Button, QStringLiteral("Retry")));
        QTRY_COMPARE(s.value("Total Users"), QStringLiteral("7"));
        QCOMPARE(s.backend.requestsTo("GET", "/admin/overview").size(), 2);
        QCOMPARE(s.value("Schools"), QStringLiteral("2"));
        QVERIFY(s.screen().has(QAccessible::StaticText, QStringLiteral("Ama Mensah")));
        QVERIFY(!s.screen().has(QAccessible::Button, QStringLiteral("Retry")));
    }

    // The three live figures in plain digits, the fixed five, every card with
    // the empty up-arrow pill; the newest users in the reply's order.
    void loaded() {
        BackendJson newest = BackendJson::array();
        newest.push_back(user("Ama Mensah", "teacher", "Ghana"));
        // Users 2 to 6 make six with the first, one more than there are avatar colours before they
        // repeat.
        for (int i = 2; i <= 6; ++i) newest.push_back(user("User " + std::to_string(i), "student", std::nullopt));
        Screen s(Reply::json({{"stats", {{"total_users", 1234}, {"schools", 3}, {"active_subscriptions", 7}}},
                              {"newest_users", newest}}));
        // Waits for a figure that only the answer can bring, since the cards start out with 0.
        // 1234 has no thousands separator.
        QVERIFY(s.screen().waitFor([&] { return s.value("Total Users") == QLatin1String("1234"); }));
        // Positions 0, 1 and 6 carry the reply's figures (1234, 7 and 3); the other five show a
        // fixed 0 or $0.
        const QStringList labels{"Total Users", "Active Subscriptions", "Monthly Revenue", "AI Generations",
                                 "Marketplace Sales", "Lessons Created", "Schools", "Ad Revenue"};
        const QStringList values{"1234", "7", "$0", "0", "$0", "0", "3", "$0"};
        const QList<AdminStatCard*> tiles = s.tiles();
        QCOMPARE(tiles.size(), 8);
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(tiles.at(i)->fields().label, labels.at(i));
            QCOMPARE(tiles.at(i)->fields().value, values.at(i));
            QVERIFY(tiles.at(i)->findChild<DashTrendChip*>());
            // The delta must hold a value, as it is dereferenced, and that value is an empty text:
            // the chip is there with nothing written in it.
            QCOMPARE(*tiles.at(i)->fields().delta, QString());
            QVERIFY(!tiles.at(i)->findChild<DashPill*>());
        }
        QVERIFY(!s.screen().has(QAccessible::StaticText, QStringLiteral("No users yet")));
        QVERIFY(s.screen().has(QAccessible::StaticText, QStringLiteral("Ama Mensah")));
        QVERIFY(s.screen().has(QAccessible::StaticText, QStringLiteral("Teacher \u00b7 Ghana")));
        QVERIFY(s.screen().has(QAccessible::StaticText, QStringLiteral("User 6")));
        const QList<DashPersonAvatar*> avatars = s.avatars();
        QCOMPARE(avatars.size(), 6);
        // Index 5 comes round to the colour of index 0, so the sixth avatar looks like the first.
        QCOMPARE(AdminDashboardPage::avatarColor(5), AdminDashboardPage::avatarColor(0));
        QVERIFY(AdminDashboardPage::avatarColor(1) != AdminDashboardPage::avatarColor(0));
    }

    // The activity table is always empty; the header buttons and "View all"
    // do nothing.
    void fixedParts() {
        // The reply has no figures and no users, so the texts found below cannot come from data.
        Screen s(Reply::json({{"stats", BackendJson::object()}}));
        QVERIFY(s.screen().waitForRequest("GET", "/admin/overview"));
        auto* table = s.page->findChild<AdminTable*>();
        QVERIFY(table);
        QCOMPARE(table->fields().columns, (QStringList{"ID", "User", "Type", "Amount", "Platform", "When"}));
        QVERIFY(s.screen().has(QAccessible::StaticText, QStringLiteral("No results")));
        // The search runs over a table without rows, so "No results" has to stand both before and
        // after typing.
        QVERIFY(s.screen().type(QAccessible::EditableText, QStringLiteral("Search activity..."), QStringLiteral("x")));
        QVERIFY(s.screen().has(QAccessible::StaticText, QStringLiteral("No results")));
        QVERIFY(s.screen().has(QAccessible::StaticText, QStringLiteral("No entries")));
        for (const QString& name : {QStringLiteral("Export Report"), QStringLiteral("Live")}) {
            QWidget* b = s.screen().find(QAccessible::Button, name);
            QVERIFY2(b, qPrintable(name));
            QTest::mouseClick(b, Qt::LeftButton);
        }
        QTest::qWait(30);  // checks that the buttons send and open nothing
        // The 1 is the page's own load; typing and both clicks have added nothing to it.
        QCOMPARE(s.backend.requests().size(), 1);
        QVERIFY(!ui::OverlayHost::of(&s.window->window())->topModal());
        QVERIFY(s.screen().has(QAccessible::StaticText, QStringLiteral("Earnings by Platform")));
        QVERIFY(s.screen().has(QAccessible::StaticText, QStringLiteral("Signups \u2014 last 14 days")));
    }

    // The chart and the newest users stand side by side from 900 of the
    // row's own width on (a page of 956 with its 28 + 28 padding), else stacked.
    void middleRowBreaks_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("row 900") << 956 << true;
        // One pixel less: 955 - 28 - 28 = 899, and the two must already be stacked.
        QTest::newRow("row 899") << 955 << false;
    }
    void middleRowBreaks() {
        QFETCH(int, window);
        QFETCH(bool, sideBySide);
        // Tall enough that no scroll bar takes width.
        Screen s(Reply::json(BackendJson::object()), window, 4000);
        QWidget* chart = s.screen().find(QAccessible::StaticText, QStringLiteral("Signups \u2014 last 14 days"));
        QWidget* newest = s.screen().find(QAccessible::StaticText, QStringLiteral("Newest users"));
        QVERIFY2(chart && newest, s.screen().why());
        // Both headings are mapped to the page, because positions within different parents cannot
        // be compared.
        const QPoint c = chart->mapTo(s.page, QPoint(0, 0));
        const QPoint n = newest->mapTo(s.page, QPoint(0, 0));
        // Each layout is checked both ways: same height and further right when side by side, below
        // the chart heading's lower edge when stacked. A placing in between fails one of the two.
        QCOMPARE(n.y() == c.y() && n.x() > c.x(), sideBySide);
        QCOMPARE(n.y() > c.y() + chart->height(), !sideBySide);
    }
};

QUORVIN_TEST(TestAdminDashboardPage)
#include "test_admin_dashboard_page.moc"
