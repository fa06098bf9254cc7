/*
 * Builds the teaching screens through their shell routes and checks them from outside: the texts
 * they show, the controls that react or stay inert, column counts, colours and bar values. A Scope
 * supplies the backend, a router parked on "/here" and a signed-in user before any page exists. A
 * PageWindow then lays the page out at a chosen width, and a ScreenDriver finds, taps and types by
 * accessible role and name. The expected strings and counts are the screens' sample content, so a
 * change to that content has to be made in these tables as well.
 */
#include "core/router/router.h"
#include "core/session/accessibility_cubit.h"
#include "core/session/session_cubit.h"
#include "core/ui/accessible.h"
#include "core/ui/label.h"
#include "core/ui/tappable.h"
#include "features/assignments/presentation/pages/assignments_page.h"
#include "features/dashboard/presentation/widgets/dashboard_stats.h"
#include "features/lesson_planner/presentation/pages/lesson_planner_page.h"
#include "support/backend_client.h"
#include "support/page_window.h"
#include "support/screen_driver.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <map>

using namespace quorvin::test;

namespace {

// A signed-in teacher on "/here", a backend that records what the screens
// send, and a router whose only page is a label: a control that navigated
// would change the location.
struct Scope {
    // The members go in reverse order: the router pointer first, then the backend, with the
    // TestScope outliving both.
    TestScope scope;
    TestBackend backend;
    std::shared_ptr<Router> router;

    Scope() {
        useBackend(scope, backend);
        // An empty list keeps the analytics counters hidden, so the texts of that screen don't
        // depend on figures from the backend.
        backend.reply("GET", "/me/dashboard", Reply::json({{"stats", BackendJson::array()}}));
        RouteTable t;
        for (const char* p : {"/here", "/ai-studio", "/classes"}) {
            // The lambda below keeps its own copy of this path, since it can be called long after
            // the loop's variable is gone.
            const QString path = QString::fromLatin1(p);
            t.standalone.push_back({path, [path] { return static_cast<QWidget*>(new QLabel(path)); }});
        }
        t.errorPage = [] { return static_cast<QWidget*>(new QLabel(QStringLiteral("error"))); };
        router = std::make_shared<Router>(std::move(t), [](const QString&) { return std::nullopt; });
        router->setTransitionsEnabled(false);
        scope.provide<Router>(router);
        router->go(QStringLiteral("/here"));
        AppUser::Fields f;
        f.name = QStringLiteral("Ama Mensah");
        f.isAuthenticated = f.emailVerified = f.phoneVerified = true;
        // The user is emitted last, with all three flags set, so a page built afterwards finds a
        // complete sign-in from the start.
        SessionCubit::instance().emit(AppUser(f));
    }
};

const QStringList kStaticRoutes{"/students",   "/certificates", "/lesson-planner", "/analytics", "/live-classes",
                                "/tests",      "/classes",      "/calendar",       "/assignments"};

// What the driver sees as text, in tree order: a tap that changed nothing leaves it as it was.
QStringList shownTexts(const ScreenDriver& screen) { return screen.names(QAccessible::StaticText); }

}  // namespace

// A slot named with _data fills a table, and Qt Test runs the slot of the same name once per row.
// Each run makes its own Scope and page, so taps, typed text and recorded requests don't carry
// over from one row to the next.
class TestStaticTeachingScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each route of the table builds its screen.
    void routesBuildTheirScreens_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("screen");
        // Paired with kStaticRoutes by index: 3 gives "/analytics" and "AnalyticsCenterPage". A
        // route added there needs its screen at the same place here, or the loop reads past the
        // end of this array.
        const char* screens[] = {"StudentsPage",     "CertificatesPage", "LessonPlannerPage",
                                 "AnalyticsCenterPage", "LiveClassesPage",  "TestsQuizzesPage",
                                 "ClassesPage",      "CalendarPage",     "AssignmentsPage"};
        for (int i = 0; i < kStaticRoutes.size(); ++i)
            QTest::newRow(qPrintable(kStaticRoutes[i])) << kStaticRoutes[i] << QString::fromLatin1(screens[i]);
    }
    void routesBuildTheirScreens() {
        QFETCH(QString, path);
        QFETCH(QString, screen);
        Scope s;
        // No window takes the page here, so the unique_ptr deletes it, and does so before the
        // Scope declared above it is torn down.
        std::unique_ptr<QWidget> page(buildShellRoute(path));
        QVERIFY(page);
        // className() gives the most derived class that has Q_OBJECT, with its namespace if it has
        // one; a page without the macro would report its base class here.
        QCOMPARE(QString::fromLatin1(page->metaObject()->className()), screen);
    }

    // The roles are mapped without a session or a page, so this test needs no Scope.
    void officersLandOnAnalytics() {
        QCOMPARE(homeRouteForRole(UserRole::districtOfficer), QStringLiteral("/analytics"));
        QCOMPARE(homeRouteForRole(UserRole::govOfficer), QStringLiteral("/analytics"));
    }

    void texts_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("students") << "/students"
                                  << QStringList{"156", "Total Students", "142", "Active", "8", "Need Attention",
                                                 "JHS 3 Integrated Science", "Progress", "Attendance", "86%", "96%",
                                                 "58%", "84%", "49%", "79%", "All Classes", "JHS 2 Maths", "JHS 3"};
        QTest::newRow("certificates") << "/certificates"
                                      << QStringList{"Introduction to Biology", "Quorvin Academy \u00B7 May 15, 2026",
                                                     "Physics: Forces & Motion", "Quorvin Academy \u00B7 Mar 05, 2026",
                                                     "Digital Citizenship", "Quorvin Academy \u00B7 Feb 18, 2026"};
        QTest::newRow("lesson planner")
            << "/lesson-planner"
            << QStringList{"This Week", "Next Week", "All Drafts", "MON", "THU", "Introduction to Photosynthesis",
                           "JHS 2 Science \u00B7 08:00 \u2013 09:00 AM", "JHS 1 English \u00B7 01:00 \u2013 02:00 PM",
                           "LEARNING OBJECTIVES", "Identify reactants & products", "Newton's three laws", "Published",
                           "Draft"};
        // The dash is shared by the three rates and "0" belongs to "At Risk"; a text that occurs
        // several times only has to be found once.
        QTest::newRow("analytics") << "/analytics"
                                   << QStringList{"This Month", "This Term", "This Year", "Avg. Performance", "\u2014",
                                                  "Completion Rate", "Engagement", "At Risk", "0",
                                                  "Student Performance Overview", "Subject Breakdown", "No data yet",
                                                  "Top Performers", "No performers yet"};
        QTest::newRow("live classes") << "/live-classes"
                                      << QStringList{"Live Now", "Upcoming", "Algebra Basics", "LIVE",
                                                     "Photosynthesis Deep Dive", "Dr. Boateng \u00B7 Jun 27 \u00B7 09:00 AM",
                                                     "Chemical Reactions"};
        QTest::newRow("tests") << "/tests"
                               << QStringList{"0", "To Do", "Completed", "\u2014", "Avg. Score", "No assessments yet",
                                              "Tests and quizzes will appear here."};
        // Month and dates are fixed strings, so this row holds only while the calendar shows its
        // sample month and not the month of the day the test runs.
        QTest::newRow("calendar") << "/calendar"
                                  << QStringList{"June 2026", "Mon", "Sun", "Upcoming", "Science Lesson \u2014 JHS 2",
                                                 "Jun 25 \u00B7 08:00 AM", "Assignment Due: Algebra Quiz",
                                                 "Jun 27 \u00B7 All day", "Jun 28 \u00B7 04:00 PM"};
        QTest::newRow("assignments") << "/assignments"
                                     << QStringList{"24", "Total", "5", "Pending Grading", "19", "Graded", "Overdue",
                                                    "Photosynthesis Worksheet", "JHS 2 Science \u00B7 Due Jun 28",
                                                    "12 / 28 submitted", "Newton's Laws Lab Report",
                                                    "JHS 1 English \u00B7 Draft", "0 / 22 submitted"};
    }
    void texts() {
        QFETCH(QString, path);
        QFETCH(QStringList, texts);
        Scope s;
        PageWindow w(buildShellRoute(path), 1440, 3200);
        ScreenDriver screen(&w.window());
        const QStringList shown = shownTexts(screen);
        // contains() compares whole strings, so "JHS 3" is not satisfied by "JHS 3 Integrated
        // Science". Order, repeats and further texts on the screen are not checked.
        for (const QString& t : texts) QVERIFY2(shown.contains(t), qPrintable(t + QStringLiteral(" missing")));
    }

    // Every painted control of each screen, reactive or inert. A reactive one
    // ripples when tapped; no tap leads anywhere, asks the server or changes
    // what the screen shows (a chip only moves its own highlight).
    void controls_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("reactive");
        QTest::addColumn<QStringList>("inert");
        // Both lists are compared in order, so the names stand as findChildren meets the controls,
        // each listed once however many cards repeat it.
        QTest::newRow("students") << "/students"
                                  << QStringList{"All Classes", "JHS 2 Science", "JHS 2 Maths", "JHS 1 English", "JHS 3"}
                                  << QStringList{"Add Student"};
        QTest::newRow("certificates") << "/certificates" << QStringList{} << QStringList{"Download", "Share"};
        QTest::newRow("lesson planner") << "/lesson-planner"
                                        << QStringList{"This Week", "Next Week", "All Drafts", "Published"}
                                        << QStringList{"AI Lesson"};
        QTest::newRow("analytics") << "/analytics"
                                   << QStringList{"This Week", "This Month", "This Term", "This Year"}
                                   << QStringList{"Export"};
        // Reminder and recording buttons carry the class title in their names, so each of the five
        // is a control of its own here; with a shared name they would collapse into one entry per
        // kind.
        QTest::newRow("live classes") << "/live-classes"
                                      << QStringList{"All", "Live Now", "Upcoming", "Recorded", "Join Now",
                                                     "Set Reminder for Photosynthesis Deep Dive",
                                                     "Set Reminder for English Grammar Workshop",
                                                     "Set Reminder for Introduction to Forces",
                                                     "Watch Recording of World Geography",
                                                     "Watch Recording of Chemical Reactions"}
                                      << QStringList{"Host a Class"};
        // Two empty lists are a check as well: a single visible Tappable on this screen fails the
        // row.
        QTest::newRow("tests") << "/tests" << QStringList{} << QStringList{};
        QTest::newRow("classes") << "/classes" << QStringList{} << QStringList{"Create Class"};
        QTest::newRow("calendar") << "/calendar" << QStringList{}
                                  << QStringList{"New Event", "Previous month", "Next month"};
        QTest::newRow("assignments") << "/assignments"
                                     << QStringList{"All", "Active", "Graded", "Draft", "Overdue"}
                                     << QStringList{"New Assignment"};
    }
    void controls() {
        QFETCH(QString, path);
        QFETCH(QStringList, reactive);
        QFETCH(QStringList, inert);
        Scope s;
        PageWindow w(buildShellRoute(path), 1440, 3200);
        ScreenDriver screen(&w.window());
        // Both sides have to be quiet before the requests are counted. Otherwise the page's own
        // first load, such as the analytics figures, could arrive after the count and look as if a
        // tap had sent it.
        QVERIFY(s.backend.waitForIdle());
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);
        const int requestsBefore = int(s.backend.requests().size());

        // The screen's controls are exactly those of the table.
        QStringList live, dead;
        for (ui::Tappable* t : w.page()->findChildren<ui::Tappable*>()) {
            if (!t->isVisible()) continue;
            // A reference, so the name is added to whichever of the two lists was picked and not
            // to a copy of it.
            QStringList& into = t->isReactive() ? live : dead;
            const QString name = ui::spokenName(t);
            if (!into.contains(name)) into << name;
        }
        QCOMPARE(live, reactive);
        QCOMPARE(dead, inert);

        const QStringList before = shownTexts(screen);
        // Inert controls are tapped before the reactive ones, so no ripple from an earlier tap can
        // still be running when their pictures are compared.
        for (const QString& name : inert) {
            const QAccessible::Role role = QAccessible::Button;
            // The cast gives null both when nothing is found and when the match is not a Tappable;
            // the check below stops the test in either case.
            auto* control = qobject_cast<ui::Tappable*>(screen.find(role, name));
            QVERIFY2(control, screen.why());
            // Inert also means out of the keyboard's reach: neither Tab nor a click gives it
            // focus.
            QCOMPARE(control->focusPolicy(), Qt::NoFocus);
            // The two grabs are compared pixel by pixel, which catches a pressed shade or a focus
            // ring as well as a ripple.
            const QImage look = control->grab().toImage();
            QVERIFY2(screen.click(role, name), screen.why());
            QCOMPARE(control->grab().toImage(), look);  // no ripple
        }
        // The table doesn't say which reactive names are chips, so the role is looked up here: on
        // "/live-classes", "Recorded" is among the radio buttons, while "Join Now" is not and is
        // searched for as a button.
        QStringList chips = screen.names(QAccessible::RadioButton);
        for (const QString& name : reactive) {
            const QAccessible::Role role = chips.contains(name) ? QAccessible::RadioButton : QAccessible::Button;
            auto* control = qobject_cast<ui::Tappable*>(screen.find(role, name));
            QVERIFY2(control, screen.why());
            // A bit test, since Qt::StrongFocus holds the Tab bit together with the click bit and
            // has to pass too.
            QVERIFY(control->focusPolicy() & Qt::TabFocus);
            const QImage look = control->grab().toImage();
            QVERIFY2(screen.click(role, name), screen.why());
            // A pause before this grab could let the ripple end and, for a plain button, the two
            // pictures match again.
            QVERIFY(control->grab().toImage() != look);  // the ripple
            // The loop covers everything tappable under the chip's parent, the chip included.
            // checked() is optional and a missing state counts as false, so a plain control in the
            // row passes, but a second chip row under the same parent would fail by its own
            // highlighted chip.
            if (role == QAccessible::RadioButton) {
                // Only the tapped chip of its row is highlighted.
                for (ui::Tappable* other : control->parentWidget()->findChildren<ui::Tappable*>())
                    QCOMPARE(other->checked().value_or(false), other == control);
            }
        }
        // Compared once after all the taps, so the texts have to survive the whole series and not
        // just a single tap.
        QCOMPARE(shownTexts(screen), before);
        QCOMPARE(s.router->location(), QStringLiteral("/here"));
        QTest::qWait(50);  // checks that nothing is sent
        QCOMPARE(int(s.backend.requests().size()), requestsBefore);
    }

    // The search field takes typing and filters nothing.
    void searchFiltersNothing() {
        Scope s;
        PageWindow w(buildShellRoute(QStringLiteral("/students")), 1440, 3200);
        ScreenDriver screen(&w.window());
        const QStringList before = shownTexts(screen);
        // The hint doubles as the field's accessible name, which is how the driver finds the
        // field.
        const QString hint = QStringLiteral("Search students by name or class...");
        QVERIFY2(screen.type(QAccessible::EditableText, hint, QStringLiteral("Kofi")), screen.why());
        // The typed word belongs to an editable text and not to a static one, so it has no place
        // in this list and is read from the field itself below.
        QCOMPARE(shownTexts(screen), before);
        QCOMPARE(w.page()->findChild<DashSearchBar*>()->field()->text(), QStringLiteral("Kofi"));
    }

    // Student, certificate and live class cards: one column below 560 of
    // grid width, then one more for every 280.
    void gridColumnsByWidth_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<int>("columns");
        for (const char* p : {"/students", "/certificates"}) {
            const QString path = QString::fromLatin1(p);
            // The count is the number of whole 280s in the width, at least one: 839 holds two and
            // 840 three. Most limits come with the width just below them, so a limit that is off
            // by one pixel shows up.
            const std::pair<int, int> cases[] = {{300, 1}, {559, 1}, {560, 2}, {839, 2}, {840, 3},
                                                 {1119, 3}, {1120, 4}, {1400, 5}};
            for (auto [width, columns] : cases)
                QTest::newRow(qPrintable(path + QStringLiteral(" ") + QString::number(width))) << path << width << columns;
        }
        QTest::newRow("/live-classes 559") << "/live-classes" << 559 << 1;
        QTest::newRow("/live-classes 840") << "/live-classes" << 840 << 3;
    }
    void gridColumnsByWidth() {
        QFETCH(QString, path);
        QFETCH(int, gridWidth);
        QFETCH(int, columns);
        Scope s;
        // The frame's padding: 28 at each side from 900 of page width, else 16.
        const int pageWidth = gridWidth + 56 >= 900 ? gridWidth + 56 : gridWidth + 32;
        // A grid of 840 gets a page of 872, as 840 + 56 is only 896 and the narrow padding
        // applies; a grid of 1119 gets 1175.
        PageWindow w(buildShellRoute(path), pageWidth, 6000);
        auto* grid = w.page()->findChild<DashAutoGrid*>();
        QVERIFY(grid);
        // Checked before the columns, so a change in the frame's padding fails here and not as a
        // puzzling column count.
        QCOMPARE(grid->width(), gridWidth);
        QCOMPARE(grid->columns(), columns);
        // Tiles by the ratio of the screen, side by side in the first row.
        const QList<QWidget*> tiles = grid->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        // Five columns is the largest case, so six tiles keep tiles[columns] in range and put at
        // least one tile in the second row.
        QVERIFY(tiles.size() >= 6);
        // With 3 columns this compares tiles 0 and 2, the ends of the first row, and the next line
        // wants tile 3 lower down.
        QCOMPARE(tiles[0]->y(), tiles[columns - 1]->y());
        QVERIFY(tiles[columns]->y() > tiles[0]->y());
        const double ratio = path == QLatin1String("/students") ? 2.2 : path == QLatin1String("/certificates") ? 1.45 : 1.55;
        QCOMPARE(grid->childAspectRatio(), ratio);
    }

    // On a narrow window the counters keep one row and long labels are cut.
    void miniStatsKeepOneRow_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("longLabel");
        QTest::newRow("tests") << "/tests" << "Avg. Score";
        QTest::newRow("students") << "/students" << "Need Attention";
        QTest::newRow("assignments") << "/assignments" << "Pending Grading";
    }
    void miniStatsKeepOneRow() {
        QFETCH(QString, path);
        QFETCH(QString, longLabel);
        Scope s;
        PageWindow w(buildShellRoute(path), 420, 860);
        const QList<MiniStatCard*> cards = w.page()->findChildren<MiniStatCard*>();
        QCOMPARE(cards.size(), 3);
        QCOMPARE(cards[1]->y(), cards[0]->y());
        QCOMPARE(cards[2]->y(), cards[0]->y());
        // A page of 420 leaves 388 inside its padding, and 356 after two gaps of 16. That doesn't
        // divide by three, so the middle card may differ by a pixel and only the outer two are
        // compared.
        QCOMPARE(cards[0]->width(), cards[2]->width());
        QCOMPARE(cards[1]->x() - cards[0]->geometry().right() - 1, 16);
        for (MiniStatCard* c : cards) {
            // Stays null for a card without the wanted label, and the loop then moves on to the
            // next card.
            ui::Label* label = nullptr;
            for (auto* l : c->findChildren<ui::Label*>())
                if (l->text() == longLabel) label = l;
            if (!label) continue;
            const QStringList lines = label->shownLines();
            QCOMPARE(lines.size(), 1);
            // U+2026 is the ellipsis. text() still returns the full label, which is how it was
            // found above, while shownLines() gives the shortened line.
            QVERIFY2(lines.first().endsWith(QChar(0x2026)), qPrintable(lines.first()));
            // Leaves at the first card that has the label. The QFAIL below is reached only when no
            // card has it, so a renamed label can't pass unnoticed.
            return;
        }
        QFAIL("label not found");
    }

    // The status pills: lessons green only when exactly "Published";
    // assignments blue, green, red or grey by status.
    void statusPills() {
        Scope s;
        // QColor takes these numbers as a QRgb and ignores the alpha byte, so the leading FF has
        // no effect on the comparison.
        const std::map<QString, QColor> lessons{{"Published", QColor(0xFF00C853)}, {"Draft", QColor(0xFF9CA3AF)}};
        const std::map<QString, QColor> assignments{{"Active", QColor(0xFF2D4FFF)},
                                                    {"Graded", QColor(0xFF00C853)},
                                                    {"Draft", QColor(0xFF9CA3AF)}};
        for (auto [path, colours] : {std::pair{QStringLiteral("/lesson-planner"), lessons},
                                     std::pair{QStringLiteral("/assignments"), assignments}}) {
            PageWindow w(buildShellRoute(path), 1200);
            const QList<DashStatusChip*> pills = w.page()->findChildren<DashStatusChip*>();
            QCOMPARE(int(pills.size()), path == QLatin1String("/assignments") ? 6 : 4);
            std::map<QString, int> seen;
            for (DashStatusChip* pill : pills) {
                // at() throws for a label that is not in the map, so a sample with a new status,
                // "Overdue" included, breaks this test until its colour is added above.
                QCOMPARE(pill->color(), colours.at(pill->label()));
                ++seen[pill->label()];
            }
            if (path == QLatin1String("/lesson-planner")) QCOMPARE(seen, (std::map<QString, int>{{"Draft", 2}, {"Published", 2}}));
        }
        // Asked of the function directly, as none of the pills checked above is "Overdue".
        QCOMPARE(AssignmentsPage::statusColor(QStringLiteral("Overdue")), QColor(0xFFF44336));
        // The status is matched by its exact text: a small first letter here, or a trailing space
        // in the next line, gives the same grey as a draft.
        QCOMPARE(AssignmentsPage::statusColor(QStringLiteral("active")), QColor(0xFF9CA3AF));
        QCOMPARE(LessonPlannerPage::statusColor(QStringLiteral("Published ")), QColor(0xFF9CA3AF));
    }

    // Progress bars: the submissions' share (none for the draft) and each
    // student's progress.
    void progressBars() {
        Scope s;
        PageWindow a(buildShellRoute(QStringLiteral("/assignments")), 1200);
        const QList<DashProgressBar*> bars = a.page()->findChildren<DashProgressBar*>();
        // As many bars as the page has status pills, so the draft has a bar too, one that stands
        // at 0.
        QCOMPARE(bars.size(), 6);
        // 12 of 28 submitted, about 0.43: a bar's value is a fraction of one and not a percentage.
        QCOMPARE(bars.first()->value(), 12.0 / 28.0);
        QCOMPARE(bars.last()->value(), 0.0);
        PageWindow b(buildShellRoute(QStringLiteral("/students")), 1200);
        // The assignments window is still open at this point, so the bars are looked up under the
        // second window's page alone.
        const QList<DashProgressBar*> students = b.page()->findChildren<DashProgressBar*>();
        QCOMPARE(students.size(), 8);
        // The indexes follow the order of the student cards: the fourth stands at 58% and the
        // eighth at 49%.
        QCOMPARE(students[3]->value(), 0.58);
        QCOMPARE(students[7]->value(), 0.49);
    }

    // The lesson's day tile is a square of 56, grown where a large text
    // scale would push the day out of it.
    void dayTilesStaySquare() {
        Scope s;
        PageWindow w(buildShellRoute(QStringLiteral("/lesson-planner")), 1200);
        ScreenDriver screen(&w.window());
        // What is found under this name is the whole tile and not a label inside it, which is why
        // its size can be compared with 56 by 56.
        QWidget* mon = screen.find(QAccessible::StaticText, QStringLiteral("MON"));
        QVERIFY2(mon, screen.why());
        QCOMPARE(mon->size(), QSize(56, 56));
        AccessibilityCubit::instance().setTextScale(2.0);
        // The scale reaches the page through a shared cubit and the new layout may come later,
        // hence the retrying check. Once the width has grown, the height must have grown by as
        // much.
        QTRY_VERIFY2(mon->width() > 56, qPrintable(QString::number(mon->width())));
        QCOMPARE(mon->width(), mon->height());
    }

    // Only the live class has the pill and "Join Now"; the filter hides no card.
    void liveClassesFilterHidesNothing() {
        Scope s;
        PageWindow w(buildShellRoute(QStringLiteral("/live-classes")), 1440, 3200);
        ScreenDriver screen(&w.window());
        // count() matches whole strings in their exact case, so the "Live Now" chip is not taken
        // for the pill.
        QCOMPARE(screen.names(QAccessible::StaticText).count(QStringLiteral("LIVE")), 1);
        QCOMPARE(screen.names(QAccessible::Button).count(QStringLiteral("Join Now")), 1);
        // Each card's button is named after its class.
        QCOMPARE(screen.names(QAccessible::Button).filter(QStringLiteral("Set Reminder for ")).size(), 3);
        // filter() keeps the names that contain the text, so any title may follow it. One live
        // class, three with a reminder and two with a recording make up the six titles looked for
        // below.
        QCOMPARE(screen.names(QAccessible::Button).filter(QStringLiteral("Watch Recording of ")).size(), 2);
        QVERIFY2(screen.click(QAccessible::RadioButton, QStringLiteral("Recorded")), screen.why());
        // All six are wanted although "Recorded" is now the chosen chip and only two of the
        // classes have a recording.
        for (const char* title : {"Algebra Basics", "Photosynthesis Deep Dive", "English Grammar Workshop",
                                  "Introduction to Forces", "World Geography", "Chemical Reactions"})
            QVERIFY2(screen.has(QAccessible::StaticText, QString::fromLatin1(title)), title);
    }
};

// The class is defined in a .cpp file, so moc's output for it is included below, after the
// definition it refers to; without it the class's meta-object would be missing at link time.
QUORVIN_TEST(TestStaticTeachingScreens)
#include "test_static_teaching_screens.moc"
