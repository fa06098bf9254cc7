/*
 * Checks the navigation tables that navForRole() hands out per user role: lengths, flags, labels
 * in order, routes and icons. Where a method has a twin ending in _data, Qt Test runs it once per
 * row of that twin; the role travels as an int and is cast back to UserRole. Routes are looked up
 * in appRouteTable() and icons through ui::iconGlyph(), so a table cannot drift away from the
 * router or the icon fonts unnoticed. The expected lengths and labels are written out here, so a
 * deliberate change to a table needs the same change in its rows.
 */
#include "core/responsive/profile_menu.h"
#include "core/responsive/role_navigation.h"
#include "core/router/app_router.h"
#include "core/session/session_cubit.h"
#include "core/ui/icons.h"
#include "support/test_registry.h"

#include <QtTest>

class TestRoleNavigation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The government officer and the curriculum authority have no row here:
    // theOfficialsShareOneTable proves that both get the district officer's very table, so that
    // one row of 8 and 5 covers the three.
    void tablesHaveTheirLengthsAndFlags_data() {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("sidebar");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<bool>("fab");
        QTest::newRow("admin") << int(UserRole::admin) << 12 << 5 << false;
        QTest::newRow("student") << int(UserRole::student) << 11 << 5 << false;
        QTest::newRow("parent") << int(UserRole::parent) << 10 << 5 << false;
        QTest::newRow("school admin") << int(UserRole::schoolAdmin) << 12 << 5 << false;
        QTest::newRow("district officer") << int(UserRole::districtOfficer) << 8 << 5 << false;
        QTest::newRow("seller") << int(UserRole::seller) << 7 << 4 << false;
        QTest::newRow("buyer") << int(UserRole::buyer) << 6 << 4 << false;
        // The one row that expects the fab flag; it goes with a bottom bar of four entries instead
        // of five.
        QTest::newRow("teacher") << int(UserRole::teacher) << 15 << 4 << true;
    }
    void tablesHaveTheirLengthsAndFlags() {
        QFETCH(int, role);
        QFETCH(int, sidebar);
        QFETCH(int, bottom);
        QFETCH(bool, fab);
        const RoleNav& nav = navForRole(UserRole(role));
        // The casts matter: QCOMPARE wants both sides of one type, and size() returns an unsigned
        // one.
        QCOMPARE(int(nav.sidebar.size()), sidebar);
        QCOMPARE(int(nav.bottom.size()), bottom);
        QCOMPARE(nav.fab, fab);
        for (const Nav& n : nav.bottom) {
            QVERIFY(!n.badge);
            QVERIFY(!n.isNew);
        }
        // This asks for at least one new entry in the teacher's sidebar and for none in the other
        // roles' sidebars. It does not pin which entry is the new one, so moving the mark within
        // the teacher's table still passes.
        const bool anyNew = std::any_of(nav.sidebar.begin(), nav.sidebar.end(), [](const Nav& n) { return n.isNew; });
        QCOMPARE(anyNew, UserRole(role) == UserRole::teacher);
    }

    // The labels, in order, as the user reads them; a changed or moved label
    // is a changed screen.
    void tablesHaveTheirLabels_data() {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("sidebar");
        QTest::addColumn<QString>("bottom");
        // The pieces of a long list are adjacent literals that the compiler joins, so a piece that
        // is continued must end in a bar. Without the one after "AdMob & Ads", that label would
        // fuse with "Pages & Content" and the row would expect 11 labels instead of 12.
        QTest::newRow("admin") << int(UserRole::admin)
                               << "Overview|App Usage|Users|Subscriptions|Payments|API Keys|Integrations|AdMob & Ads|"
                                  "Pages & Content|Authorized Devices|Audit Logs|Admins & Roles"
                               << "Overview|Users|Payments|AdMob|Admins";
        QTest::newRow("student") << int(UserRole::student)
                                 << "Dashboard|My Courses|Live Classes|Assignments|Tests & Quizzes|Study Materials|"
                                    "Documents|Progress|Certificates|Community|Profile"
                                 << "Home|My Courses|Live Classes|Progress|Profile";
        QTest::newRow("parent") << int(UserRole::parent)
                                << "Dashboard|My Children|Attendance|Performance|Assignments|Live Classes|Calendar|"
                                   "Messages|Payments|Profile"
                                << "Home|Children|Performance|Messages|Profile";
        QTest::newRow("school admin") << int(UserRole::schoolAdmin)
                                      << "Dashboard|School ERP|Students|Teachers|Classes|Attendance|Examinations|"
                                         "Curriculum|Reports & Analytics|Finance|Marketplace|Communication"
                                      << "Home|Students|Reports|Messages|Profile";
        // Shared by the three rows below, as these roles read the same screen.
        const char* officials = "Dashboard|Schools|Curriculum Hub|Reports & Analytics|Standards & Compliance|"
                                "Resource Studio|Communication|Profile";
        const char* officialsBottom = "Home|Schools|Curriculum|Messages|Profile";
        QTest::newRow("district officer") << int(UserRole::districtOfficer) << officials << officialsBottom;
        QTest::newRow("government officer") << int(UserRole::govOfficer) << officials << officialsBottom;
        QTest::newRow("curriculum authority") << int(UserRole::curriculumAuthority) << officials << officialsBottom;
        QTest::newRow("seller") << int(UserRole::seller)
                                << "Marketplace|My Products|Resource Studio|Wallet|Sales Analytics|Messages|Profile"
                                << "Market|Products|Wallet|Profile";
        QTest::newRow("buyer") << int(UserRole::buyer) << "Marketplace|My Library|Wishlist|Wallet|Messages|Profile"
                               << "Market|Library|Wallet|Profile";
        QTest::newRow("teacher") << int(UserRole::teacher)
                                 << "Dashboard|Classes|Students|Assignments|AI Studio|Lesson Planner|Resource Studio|"
                                    "Document Center|Curriculum Hub|Marketplace|Wallet|Calendar|Messages|"
                                    "Reports & Analytics|School ERP"
                                 << "Dashboard|Classes|Marketplace|Profile";
    }
    void tablesHaveTheirLabels() {
        QFETCH(int, role);
        QFETCH(QString, sidebar);
        QFETCH(QString, bottom);
        // Joining the labels into one string lets a single comparison catch a wrong label, a wrong
        // order and a missing or extra entry, and a failure prints both lists whole.
        auto labels = [](const std::vector<Nav>& entries) {
            QStringList out;
            for (const Nav& n : entries) out << n.label;
            return out.join(QLatin1Char('|'));
        };
        const RoleNav& nav = navForRole(UserRole(role));
        QCOMPARE(labels(nav.sidebar), sidebar);
        QCOMPARE(labels(nav.bottom), bottom);
    }

    void everyRoutedEntryNamesARouteOfTheRouter() {
        const RouteTable table = appRouteTable();
        QStringList paths;
        for (const RouteDef& d : table.standalone) paths << d.path;
        for (const RouteDef& d : table.shellChildren) paths << d.path;
        for (UserRole role : allUserRoles) {
            const RoleNav& nav = navForRole(role);
            for (const auto* list : {&nav.sidebar, &nav.bottom}) {
                for (const Nav& n : *list) {
                    // An entry without a route leads nowhere yet, so there is nothing to look up;
                    // entriesWithoutARouteSayComingSoon covers the text it shows.
                    if (!n.route) continue;
                    QVERIFY2(paths.contains(*n.route), qPrintable(*n.route));
                    // Admin paths may stand in the admin's table alone. The role is compared
                    // inside the loop, so the first offending entry ends the test.
                    if (n.route->startsWith(QLatin1String("/admin"))) QCOMPARE(role, UserRole::admin);
                }
            }
        }
        // These entries stand outside the role tables and so are checked by themselves. Settings
        // and help must lead to a known path, while logout must carry no route.
        for (const Nav& n : {settingsNav(), helpNav()}) QVERIFY(paths.contains(*n.route));
        QVERIFY(!logoutNav().route);
    }

    void everyIconIsOneTheIconFontsDraw() {
        // Ids are gathered first from the tables, the fixed entries and the profile menu, then
        // checked in one loop. Repeated ids do no harm, and a failure prints the id that has no
        // glyph.
        QStringList ids;
        for (UserRole role : allUserRoles) {
            const RoleNav& nav = navForRole(role);
            for (const auto* list : {&nav.sidebar, &nav.bottom})
                for (const Nav& n : *list) ids << n.icon;
        }
        for (const Nav& n : {settingsNav(), helpNav(), logoutNav()}) ids << n.icon;
        for (const shell::MenuEntry& e : shell::profileMenuEntries()) ids << e.icon;
        for (const QString& id : ids) QVERIFY2(ui::iconGlyph(id).has_value(), qPrintable(id));
    }

    void theOfficialsShareOneTable() {
        // Addresses are compared, not contents: two equal copies would fail. This relies on
        // navForRole() returning a reference to a table that stays in place.
        const RoleNav* district = &navForRole(UserRole::districtOfficer);
        QCOMPARE(&navForRole(UserRole::govOfficer), district);
        QCOMPARE(&navForRole(UserRole::curriculumAuthority), district);
        QCOMPARE(*district->sidebar.front().route, QStringLiteral("/analytics"));
        QCOMPARE(*district->bottom.front().route, QStringLiteral("/analytics"));
    }

    void entriesWithoutARouteSayComingSoon() {
        const RoleNav& teacher = navForRole(UserRole::teacher);
        // The entries are picked by position: the teacher's last, the school admin's second and
        // the buyer's third. Adding or moving an entry in those sidebars means adjusting these
        // picks. "School ERP" appears in two tables on purpose: it has no route for the teacher
        // but leads to "/school-erp" for the school admin.
        const Nav& erp = teacher.sidebar.back();
        QCOMPARE(erp.label, QStringLiteral("School ERP"));
        QVERIFY(!erp.route);
        QCOMPARE(comingSoonText(erp), QString::fromUtf8("School ERP \u2014 coming soon"));
        const RoleNav& school = navForRole(UserRole::schoolAdmin);
        QCOMPARE(*school.sidebar[1].route, QStringLiteral("/school-erp"));
        QCOMPARE(comingSoonText(navForRole(UserRole::buyer).sidebar[2]), QString::fromUtf8("Wishlist \u2014 coming soon"));
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is declared in a .cpp file.
QUORVIN_TEST(TestRoleNavigation)
#include "test_role_navigation.moc"
