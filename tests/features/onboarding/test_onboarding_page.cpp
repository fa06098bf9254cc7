/*
 * Runs the client's root on the onboarding page against a fake backend and walks through the steps
 * as a user would, by click or by key, up to the sign-up page. Flow sets up scope, backend, window
 * and root, and its tap() waits for a slide to end before the next action. The tests then read
 * accessible names and states, the page's step list, and what reaches the router, session and
 * theme singletons. The region check runs beside the steps, so tests that depend on its reply wait
 * for it or hold it back.
 */
#include "core/router/app_router.h"
#include "core/router/router.h"
#include "core/session/onboarding_data.h"
#include "core/session/session_cubit.h"
#include "core/storage/device_info.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_cubit.h"
#include "core/widgets/quorvin_logo.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "features/onboarding/presentation/pages/onboarding_page.h"
#include "features/onboarding/presentation/widgets/onboarding_widgets.h"
#include "support/backend_client.h"
#include "support/paint_counter.h"
#include "support/screen_driver.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QGraphicsEffect>
#include <QSet>
#include <QVBoxLayout>
#include <QtTest>

using namespace quorvin::test;
using Role = QAccessible::Role;

namespace {

// Takes the place of the usual subtitle on the country step once the region check has preselected
// a country; regionReplies checks that just one of the two shows.
const QString autoDetected =
    QStringLiteral(u"\U0001F4CD Auto-detected from your location \u2014 change it if this is wrong.");

// The client's root in a window, on "/onboarding" (the splash waits on a
// timer that never runs), with the region check answered by `geo`.
struct Flow {
    // The order of the members counts, as they are destroyed in reverse: first the driver, which
    // was given pointers to the window and the backend, then the window with the client in it,
    // then the backend and the scope.
    TestScope scope;
    TestBackend backend;
    QWidget window;
    std::unique_ptr<ScreenDriver> screen;

    // The default reply names no country and blocks nothing, so the country step starts with no
    // choice made and the user has to pick one.
    explicit Flow(Reply geo = Reply::json({{"blocked", false}}), int width = 1280) {
        scope.provide<Timers>(std::make_shared<ManualTimers>());
        // The reply is set before the root exists, because the region check goes out without any
        // action by the user and must find its answer waiting.
        backend.reply("GET", "/geo", std::move(geo));
        useBackend(scope, backend);
        window.resize(width, 860);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(createAppRoot(&window));
        // With transitions off the flow gets to a page without an animation to wait for;
        // stepsSlideInAndOut turns them on again after this constructor.
        Router::instance().setTransitionsEnabled(false);
        Router::instance().go(QStringLiteral("/onboarding"));
        screen = std::make_unique<ScreenDriver>(&window, &backend);
    }

    // Null as soon as the router shows another page, which happens after the last step. Callers
    // that can run at that point have to check for it.
    OnboardingPage* page() const { return qobject_cast<OnboardingPage*>(Router::instance().currentPage()); }
    // No slide under way (or the flow has left the page).
    bool settled() { return screen->waitFor([this] { return !page() || !sliding(); }, 3000); }
    // A step is going out as the next comes in: both show, each its texts
    // in a scroll view of its own.
    bool sliding() const {
        OnboardingPage* p = page();
        // Counts the distinct outermost scroll views that hold a text. A scroll view nested in a
        // step resolves to the step's own and adds nothing, and a text outside any scroll view is
        // ignored. One view means a step at rest; two mean one step going and one coming.
        QSet<QWidget*> views;
        walkAccessible(QAccessible::queryAccessibleInterface(p), [&](QAccessibleInterface* i) {
            auto* w = qobject_cast<QWidget*>(i->object());
            if (w && i->role() == QAccessible::StaticText) {
                QWidget* view = nullptr;  // the outermost one: the step's own
                for (QWidget* a = w->parentWidget(); a && a != p; a = a->parentWidget())
                    if (qobject_cast<QAbstractScrollArea*>(a)) view = a;
                if (view) views << view;
            }
            return true;
        });
        return views.size() > 1;
    }

    // The user's steps; each waits for the slide between steps to end.
    bool tap(Role role, const QString& name) {
        // The driver's reason is printed here because callers often chain several taps in one
        // QVERIFY, which by itself would not tell which of them failed.
        if (!screen->click(role, name)) {
            qWarning("%s", screen->why());
            return false;
        }
        return settled();
    }
    bool pick(const QString& name) { return tap(QAccessible::RadioButton, name); }
    bool tick(const QString& name) { return tap(QAccessible::CheckBox, name); }
    // The label is chosen before the click, from the step the user is on now. A press that changes
    // the step therefore still looks for the right button.
    bool forward() { return tap(QAccessible::Button, last() ? "Get Started" : "Continue"); }
    bool back() { return tap(QAccessible::Button, "Back"); }
    // Reads the length of the step list anew on each call, since the chosen role changes it: index
    // 4 is the last step for a parent but not for a teacher, who has six steps.
    bool last() const { return page() && page()->index() == int(page()->steps().size()) - 1; }

    bool shows(const QString& text) const { return screen->has(QAccessible::StaticText, text); }
    QWidget* forwardButton() const { return screen->find(QAccessible::Button, last() ? "Get Started" : "Continue"); }
    // The forward button works, and is drawn fully opaque; else it is inert at 45 %.
    bool forwardLive() const {
        QWidget* b = forwardButton();
        // The opacity effect sits on the button's parent, not on the button. It is enabled while
        // the button is inert and disabled while it is live.
        auto* fade = b ? qobject_cast<QGraphicsOpacityEffect*>(b->parentWidget()->graphicsEffect()) : nullptr;
        if (!b || !fade) return false;
        const bool live = !QAccessible::queryAccessibleInterface(b)->state().disabled;
        // The accessible state and the drawing must agree. If they do not, this prints a warning
        // and the result below is false either way: live but faded fails the second half, inert
        // but not faded the first. A wrong opacity is merely printed.
        if (live == fade->isEnabled()) qWarning("forward button: live %d but faded %d", live, fade->isEnabled());
        if (fade->isEnabled() && !qFuzzyCompare(fade->opacity(), 0.45)) qWarning("faded to %f", fade->opacity());
        return live && !fade->isEnabled();
    }
    // False also when there is no such control, so a test that expects false should know by other
    // means that the control is there.
    bool checked(Role role, const QString& name) const {
        QWidget* w = screen->find(role, name);
        return w && QAccessible::queryAccessibleInterface(w)->state().checked;
    }
    QStringList checkedNames(Role role) const {
        QStringList out;
        for (const QString& n : screen->names(role))
            if (checked(role, n)) out << n;
        return out;
    }
    // The accessible name of the first progress bar, such as "Step 4 of 6", or an empty string
    // when there is none. The spinner shown during a re-check has the same role.
    QString progress() const { return screen->names(QAccessible::ProgressBar).value(0); }
    // True once the request has reached the backend, which says nothing about the reply: it may
    // still be held or not yet handled. Tests that need the outcome wait for more, such as the
    // banner or an empty request count.
    bool regionChecked() { return screen->waitFor([this] { return backend.requestsTo("GET", "/geo").size() >= 1; }); }

    // Null when the router carries no such data. Read it after the last forward(), when the flow
    // has arrived at the sign-up page.
    const OnboardingData* handedOver() const { return Router::instance().extraAs<OnboardingData>(); }
};

// The separate segments the progress bar paints, counted along its middle row.
int segmentsDrawn(QWidget* bar) {
    // Rendered onto a transparent image without the window background, so the gaps between
    // segments stay at alpha 0. Each change from clear to painted starts a run: a row of painted,
    // painted, clear, painted gives 2.
    QImage image(bar->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    bar->render(&image, {}, {}, QWidget::DrawChildren);
    int runs = 0;
    bool inside = false;
    for (int x = 0; x < image.width(); ++x) {
        const bool painted = qAlpha(image.pixel(x, image.height() / 2)) > 0;
        if (painted && !inside) ++runs;
        inside = painted;
    }
    return runs;
}

}  // namespace

class TestOnboardingPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One row per role. The titles also set the expected step count: two for a teacher make 6
    // steps in all, one for a parent makes 5, three for a school make 7. The parent's answer is
    // empty because that role has no step to use it on.
    void stepsByRoleEndInTheHandOver_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("titles");  // of the steps after the role step
        QTest::addColumn<QString>("answer");      // picked on the role's own steps
        QTest::newRow("teacher") << "Teacher" << QStringList{"Which class do you teach?", "Make it yours"} << "Grade 4";
        QTest::newRow("student") << "Student" << QStringList{"Which class are you in?", "Make it yours"} << "PP2";
        QTest::newRow("parent") << "Parent" << QStringList{"Make it yours"} << "";
        QTest::newRow("school") << "School"
                                << QStringList{"What type of school?", "Which sections does your school run?",
                                               "Make it yours"}
                                << "Private (Academy)";
    }
    void stepsByRoleEndInTheHandOver() {
        QFETCH(QString, role);
        QFETCH(QStringList, titles);
        QFETCH(QString, answer);
        Flow flow;
        QVERIFY(flow.page());
        // Four steps are common to all roles: welcome, country, curriculum and role.
        const int total = 4 + int(titles.size());
        QVERIFY(flow.shows("Welcome to Quorvin"));
        QVERIFY2(flow.screen->has(QAccessible::Graphic, "Quorvin"), flow.screen->why());
        QVERIFY(!flow.screen->has(QAccessible::Button, "Back"));  // none on the first step
        QVERIFY(flow.forwardLive());
        QVERIFY2(flow.forward(), flow.screen->why());

        QVERIFY(flow.shows("Where are you based?"));
        QVERIFY(flow.shows("Choose your country to tailor curricula and content."));
        QVERIFY(flow.regionChecked());
        // The country decides what later steps offer, so the class and school names in the data
        // rows are those for Kenya.
        QVERIFY2(flow.pick("Kenya"), flow.screen->why());
        QVERIFY(flow.forward());
        QVERIFY(flow.shows("Pick your curriculum"));
        QVERIFY(flow.pick("Cambridge"));
        QVERIFY(flow.forward());
        QVERIFY(flow.shows("What best describes you?"));
        QCOMPARE(flow.screen->names(QAccessible::RadioButton), (QStringList{"Teacher", "Student", "Parent", "School"}));
        // Teacher is chosen from the start, which is why the bar reads 6 steps before any role is
        // picked.
        QCOMPARE(flow.checkedNames(QAccessible::RadioButton), QStringList{"Teacher"});
        QCOMPARE(flow.progress(), QStringLiteral("Step 4 of 6"));
        QVERIFY(flow.pick(role));
        // The steps, the segments and the last button follow the role at once.
        QCOMPARE(flow.progress(), QStringLiteral("Step 4 of %1").arg(total));
        QCOMPARE(int(flow.page()->steps().size()), total);

        // The role step is number 4, so title i belongs to step 5 + i; for a school the last
        // title, i = 2, is step 7 of 7. The branches answer the step by its title, and "Make it
        // yours" matches none because it can be left as it is.
        for (int i = 0; i < titles.size(); ++i) {
            QVERIFY(flow.forward());
            QVERIFY2(flow.shows(titles[i]), qPrintable(titles[i]));
            QCOMPARE(flow.progress(), QStringLiteral("Step %1 of %2").arg(5 + i).arg(total));
            if (titles[i] == QLatin1String("What type of school?")) {
                QVERIFY(flow.shows("School types available in Kenya."));
                QVERIFY(flow.pick(answer));
            } else if (titles[i] == QLatin1String("Which sections does your school run?")) {
                QVERIFY(flow.shows("Select all sections your school offers in Kenya."));
                QVERIFY(flow.tick(QString::fromUtf8("Senior School (10–12)")));
            } else if (titles[i].startsWith(QLatin1String("Which class"))) {
                QCOMPARE(flow.screen->names(QAccessible::RadioButton).first(), QStringLiteral("PP1"));
                QVERIFY(flow.pick(answer));
            }
        }
        QVERIFY(flow.last());
        QVERIFY(flow.screen->has(QAccessible::Button, "Get Started"));
        QVERIFY(!flow.screen->has(QAccessible::Button, "Continue"));
        // Checked just before the last press and again after it, to show that this press is what
        // marks the device as onboarded.
        QVERIFY(!DeviceInfo::isOnboarded());
        QVERIFY(flow.forward());

        QCOMPARE(Router::instance().location(), QStringLiteral("/sign-up"));
        const OnboardingData* data = flow.handedOver();
        QVERIFY(data);
        QCOMPARE(data->countryName, std::optional<QString>("Kenya"));
        QCOMPARE(data->curriculum, std::optional<QString>("Cambridge"));
        // Compares the first word of the role's label, so a label that goes on after it still
        // matches.
        QCOMPARE(userRoleLabel(data->role).section(' ', 0, 0), role == "School" ? "School" : role);
        const bool school = role == QLatin1String("School");
        const bool classes = role == QLatin1String("Teacher") || role == QLatin1String("Student");
        // A field whose step was not part of this run must be empty rather than hold a default: a
        // parent hands over neither class nor school type, and an empty list of sections.
        QCOMPARE(data->grade, classes ? std::optional<QString>(answer) : std::nullopt);
        QCOMPARE(data->schoolType, school ? std::optional<QString>(answer) : std::nullopt);
        QCOMPARE(data->schoolSections, school ? QStringList{QString::fromUtf8("Senior School (10–12)")} : QStringList{});
        // The session learns the role, yet nobody is signed in by finishing the steps.
        QCOMPARE(SessionCubit::instance().state().role(), data->role);
        QVERIFY(!SessionCubit::instance().state().isAuthenticated());
        QVERIFY(DeviceInfo::isOnboarded());
    }

    void stepsSlideInAndOut() {
        Flow flow;
        Router::instance().setTransitionsEnabled(true);
        // Fetched before the press, because the test looks at this same label during and after the
        // slide. It relies on the old step being hidden afterwards and not deleted.
        QWidget* welcome = flow.screen->find(QAccessible::StaticText, "Welcome to Quorvin");
        QVERIFY(welcome);
        // A plain click instead of forward(), which would wait until the slide is over and leave
        // nothing to observe.
        QVERIFY(flow.screen->click(QAccessible::Button, "Continue"));
        // The position, and with it the progress and buttons, follow at once.
        QVERIFY(flow.sliding());
        QCOMPARE(flow.progress(), QStringLiteral("Step 2 of 6"));
        QVERIFY(flow.screen->has(QAccessible::Button, "Back"));
        QVERIFY(welcome->isVisible());  // sliding out
        QVERIFY(flow.settled());
        QVERIFY(!welcome->isVisible());
        QVERIFY(flow.shows("Where are you based?"));
    }

    void forwardWorksOnlyOnAValidStep() {
        Flow flow;  // the region check names no country
        QVERIFY(flow.forward());
        QVERIFY(flow.regionChecked());
        QVERIFY(!flow.forwardLive());
        // The driver's click goes through even though the button is inert, so the proof is the
        // index, which stays at 1.
        QVERIFY(flow.screen->click(QAccessible::Button, "Continue"));
        QCOMPARE(flow.page()->index(), 1);  // nothing happened
        QVERIFY(flow.pick("Ghana"));
        QVERIFY(flow.forwardLive());
        QVERIFY(flow.forward());
        QVERIFY(!flow.forwardLive());  // no curriculum yet
        // Going back leaves the answers alone: Ghana is still checked, and that is what lets the
        // two forward() calls further down pass the country step without a new pick.
        QVERIFY(flow.back());
        QCOMPARE(flow.checkedNames(QAccessible::RadioButton), QStringList{"Ghana"});
        QVERIFY(flow.back());
        QVERIFY(flow.shows("Welcome to Quorvin"));
        QVERIFY(!flow.screen->has(QAccessible::Button, "Back"));

        // Sections: at least one ticked.
        QVERIFY(flow.forward() && flow.forward());
        QVERIFY(flow.pick("IB") && flow.forward());
        QVERIFY(flow.pick("School") && flow.forward());
        QVERIFY(flow.pick("Private") && flow.forward());
        QVERIFY(!flow.forwardLive());
        const QString primary = QString::fromUtf8("Primary (Basic 1–6)");
        // The first tick selects the section and makes the step valid; the second one takes it
        // away again, and with nothing ticked the button is inert once more.
        QVERIFY(flow.tick(primary));
        QVERIFY(flow.forwardLive());
        QVERIFY(flow.tick(primary));
        QVERIFY(!flow.forwardLive());
    }

    // By keys alone. Continue moves on with Space or Enter; on a step with
    // nothing answered yet, where Continue takes no press, the focus is on
    // a control of the new step with a name, never on nothing. A role
    // picked with the keys changes the steps that follow while the focus
    // stays on it.
    void theStepsByKeyboard() {
        Flow flow;
        // Fails in three cases: nothing has the focus, the focused control has an empty name (its
        // description then ends in two quotes), or the focused widget lies outside the onboarding
        // page.
        auto focusIsOnTheStep = [&] {
            const QString f = flow.screen->focused();
            QWidget* w = QApplication::focusWidget();
            if (f == QLatin1String("none") || f.endsWith(QLatin1String("\"\"")) || !w || !flow.page()->isAncestorOf(w)) {
                qWarning("focus: %s", qPrintable(f));
                return false;
            }
            return true;
        };
        QVERIFY2(flow.screen->tabTo(QAccessible::Button, "Continue"), qPrintable(flow.screen->focused()));
        QVERIFY(flow.screen->press(Qt::Key_Space));
        // press() is not one of Flow's taps, so the wait for the slide has to be written out after
        // a key that changes the step.
        QVERIFY(flow.settled() && flow.regionChecked());
        QVERIFY(flow.shows("Where are you based?"));
        QVERIFY(!flow.forwardLive());
        QVERIFY(focusIsOnTheStep());

        QVERIFY2(flow.screen->tabTo(QAccessible::RadioButton, "Ghana"), qPrintable(flow.screen->focused()));
        QVERIFY(flow.screen->press(Qt::Key_Space));
        QVERIFY(flow.checked(QAccessible::RadioButton, "Ghana"));
        QVERIFY2(flow.screen->tabTo(QAccessible::Button, "Continue"), qPrintable(flow.screen->focused()));
        // Return here and Space above, so that both keys are shown to work on the same button.
        QVERIFY(flow.screen->press(Qt::Key_Return));
        QVERIFY(flow.settled());
        QVERIFY(!flow.forwardLive());  // no curriculum yet
        QVERIFY(focusIsOnTheStep());

        QVERIFY2(flow.screen->tabTo(QAccessible::RadioButton, "IB"), qPrintable(flow.screen->focused()));
        QVERIFY(flow.screen->press(Qt::Key_Space));
        QVERIFY2(flow.screen->tabTo(QAccessible::Button, "Continue"), qPrintable(flow.screen->focused()));
        QVERIFY(flow.screen->press(Qt::Key_Space));
        QVERIFY(flow.settled());
        QVERIFY(focusIsOnTheStep());

        QVERIFY2(flow.screen->tabTo(QAccessible::RadioButton, "Teacher"), qPrintable(flow.screen->focused()));
        QVERIFY(flow.screen->press(Qt::Key_Space));
        // Picking Teacher gives "Step 4 of 6" here, to be compared with the text after Parent is
        // picked.
        const QString withClass = flow.progress();
        QVERIFY2(flow.screen->tabTo(QAccessible::RadioButton, "Parent"), qPrintable(flow.screen->focused()));
        QVERIFY(flow.screen->press(Qt::Key_Space));
        QVERIFY(flow.checked(QAccessible::RadioButton, "Parent"));
        // A parent has no class step: one step fewer, and the focus stays.
        QVERIFY(flow.progress() != withClass);
        QCOMPARE(flow.progress(), QStringLiteral("Step 4 of 5"));
        QCOMPARE(flow.screen->focused(), QStringLiteral("radio button \"Parent\""));
        QVERIFY2(flow.screen->tabTo(QAccessible::Button, "Continue"), qPrintable(flow.screen->focused()));
        QVERIFY(flow.screen->press(Qt::Key_Return));
        QVERIFY(flow.settled());
        QVERIFY(flow.shows("Make it yours") && flow.last());
        QVERIFY(focusIsOnTheStep());
    }

    void changingTheCountryClearsWhatHangsOnIt() {
        Flow flow;
        QVERIFY(flow.forward() && flow.regionChecked());
        QVERIFY(flow.pick("Ghana") && flow.forward());
        QVERIFY(flow.pick("Common Core") && flow.forward());
        QVERIFY(flow.pick("School") && flow.forward());
        QVERIFY(flow.pick("Mission / Faith-based") && flow.forward());
        QVERIFY(flow.tick(QString::fromUtf8("Kindergarten (KG 1–2)")));
        // Sections are step 6 for a school, so four steps back lead over school type, role and
        // curriculum to the country, step 2.
        for (int i = 0; i < 4; ++i) QVERIFY(flow.back());
        QVERIFY(flow.shows("Where are you based?"));
        QVERIFY(flow.pick("Nigeria"));
        QVERIFY(flow.forward());
        QCOMPARE(flow.checkedNames(QAccessible::RadioButton), QStringList{"Common Core"});  // the curriculum stays
        // The first forward() leaves the curriculum and the second the role step, where School is
        // still the role, so the next step is the school type with Nigeria's choices.
        QVERIFY(flow.forward() && flow.forward());
        QCOMPARE(flow.screen->names(QAccessible::RadioButton),
                 (QStringList{"Federal (Unity)", "State Public", "Private", "Mission", "International"}));
        QCOMPARE(flow.checkedNames(QAccessible::RadioButton), QStringList{});
        QVERIFY(!flow.forwardLive());
        // The section ticked for Ghana is gone as well, although the user reaches the step again
        // by the same role.
        QVERIFY(flow.pick("Mission") && flow.forward());
        QCOMPARE(flow.checkedNames(QAccessible::CheckBox), QStringList{});

        // A class goes the same way.
        QVERIFY(flow.back() && flow.back());
        QVERIFY(flow.pick("Teacher") && flow.forward());
        QVERIFY(flow.pick("JSS 2"));
        // From the class step, number 5, three steps back reach the country; the loop below makes
        // the same three steps forward.
        for (int i = 0; i < 3; ++i) QVERIFY(flow.back());
        QVERIFY(flow.pick("United Kingdom"));
        for (int i = 0; i < 3; ++i) QVERIFY(flow.forward());
        QVERIFY(flow.shows("Which class do you teach?"));
        // The list is now the one for the United Kingdom, and the class picked for Nigeria is
        // neither offered nor kept as a checked choice.
        QCOMPARE(flow.screen->names(QAccessible::RadioButton).first(), QStringLiteral("Reception"));
        QCOMPARE(flow.checkedNames(QAccessible::RadioButton), QStringList{});
    }

    void switchingRoleKeepsEveryAnswer() {
        Flow flow;
        QVERIFY(flow.forward() && flow.regionChecked());
        QVERIFY(flow.pick("Ghana") && flow.forward());
        QVERIFY(flow.pick("IB") && flow.forward());
        QVERIFY(flow.pick("Student") && flow.forward());
        QVERIFY(flow.shows("Which class are you in?"));
        QVERIFY(flow.pick("B2"));
        QVERIFY(flow.back());
        QVERIFY(flow.pick("Teacher") && flow.forward());
        QVERIFY(flow.shows("Which class do you teach?"));
        // Student and Teacher share one answer under two different titles, so the class picked as
        // a student is already checked for the teacher.
        QCOMPARE(flow.checkedNames(QAccessible::RadioButton), QStringList{"B2"});
        // A parent has no class step, yet the class picked before goes along.
        QVERIFY(flow.back());
        QVERIFY(flow.pick("Parent"));
        QCOMPARE(flow.progress(), QStringLiteral("Step 4 of 5"));
        QVERIFY(flow.forward());
        QVERIFY(flow.shows("Make it yours") && flow.last());
        QVERIFY(flow.forward());
        QCOMPARE(Router::instance().location(), QStringLiteral("/sign-up"));
        QCOMPARE(flow.handedOver()->grade, std::optional<QString>("B2"));
        QCOMPARE(flow.handedOver()->role, UserRole::parent);
        QCOMPARE(SessionCubit::instance().state().role(), UserRole::parent);
    }

    void progressBarRedrawsItsSegmentsWhenTheRoleChangesTheirNumber() {
        Flow flow;
        QVERIFY(flow.forward() && flow.regionChecked());
        QVERIFY(flow.pick("Ghana") && flow.forward());
        QVERIFY(flow.pick("IB") && flow.forward());
        QCOMPARE(flow.progress(), QStringLiteral("Step 4 of 6"));
        auto* bar = flow.page()->findChild<onboarding::StepProgressBar*>();
        QVERIFY(bar);
        QCOMPARE(segmentsDrawn(bar), 6);

        // Watches the bar's paint events from here on. The rendering in segmentsDrawn() above came
        // before the filter was installed and so does not count.
        quorvin::test::PaintCounter counter;
        bar->installEventFilter(&counter);
        // Each number differs from the one before it (6, then 7, 5 and 6), so each pick has to
        // lead to a new drawing.
        const std::pair<const char*, int> picks[] = {{"School", 7}, {"Parent", 5}, {"Student", 6}};
        for (const auto& [role, count] : picks) {
            // Must be reset before the pick: segmentsDrawn() at the end of the last round paints
            // the bar itself, and that paint would otherwise pass for the redraw being waited for.
            counter.paints = 0;
            QVERIFY(flow.pick(role));
            QCOMPARE(flow.progress(), QStringLiteral("Step 4 of %1").arg(count));
            // Drawn anew at once, not on the next step.
            QVERIFY2(flow.screen->waitFor([&] { return counter.paints > 0; }, 2000), role);
            QCOMPARE(segmentsDrawn(bar), count);
        }
        bar->removeEventFilter(&counter);
    }

    void sectionsKeepTheOrderTheyWereTicked() {
        Flow flow;
        QVERIFY(flow.forward() && flow.regionChecked());
        QVERIFY(flow.pick("South Africa") && flow.forward());
        QVERIFY(flow.pick("IB") && flow.forward());
        QVERIFY(flow.pick("School") && flow.forward());
        QVERIFY(flow.pick("Former Model C") && flow.forward());
        const QString fet = QString::fromUtf8("FET (10–12)"), senior = QString::fromUtf8("Senior Phase (7–9)"),
                      foundation = QString::fromUtf8("Foundation (R–3)");
        // The last two ticks take FET out and put it back at the end. The list goes FET; FET,
        // Foundation; FET, Foundation, Senior; Foundation, Senior; and finally Foundation, Senior,
        // FET. That is neither the order of the first ticks nor that of the grades reversed.
        for (const QString& s : {fet, foundation, senior, fet, fet}) QVERIFY(flow.tick(s));
        QVERIFY(flow.forward() && flow.forward());
        QCOMPARE(flow.handedOver()->schoolSections, (QStringList{foundation, senior, fet}));
        QCOMPARE(flow.handedOver()->schoolType, std::optional<QString>("Former Model C"));
    }

    // The country is matched by its exact name: "ghana" and "France" both end up as International,
    // while a country code without a name selects nothing. A missing "blocked" counts as not
    // blocked. An error status or a body that is not an object leaves the step as if no region
    // were known, and a blocked reply does not select the country it names.
    void regionReplies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("country");  // preselected; "" for none
        QTest::addColumn<bool>("blocked");
        QTest::newRow("Ghana") << 200 << QByteArray(R"({"country_code":"GH","country_name":"Ghana","blocked":false})")
                               << "Ghana" << false;
        QTest::newRow("United Kingdom") << 200 << QByteArray(R"({"country_name":"United Kingdom"})") << "United Kingdom"
                                        << false;
        QTest::newRow("another country") << 200 << QByteArray(R"({"country_code":"FR","country_name":"France"})")
                                         << "International" << false;
        QTest::newRow("other case") << 200 << QByteArray(R"({"country_name":"ghana"})") << "International" << false;
        QTest::newRow("no name") << 200 << QByteArray(R"({"country_code":"GH","blocked":false})") << "" << false;
        QTest::newRow("server error") << 500 << QByteArray(R"({"message":"down"})") << "" << false;
        QTest::newRow("not an object") << 200 << QByteArray(R"(["Ghana"])") << "" << false;
        QTest::newRow("blocked") << 200 << QByteArray(R"({"country_name":"Ghana","blocked":true})") << "" << true;
    }
    void regionReplies() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, country);
        QFETCH(bool, blocked);
        Flow flow(Reply::raw(status, "application/json", body));
        QVERIFY(flow.regionChecked());
        // The request having arrived is not enough here. The test needs the reply handled before
        // it opens the country step, or it could read the step too early.
        QTRY_COMPARE(ApiClient::instance().pendingCount(), 0);  // the answer is in
        QCoreApplication::processEvents();
        QVERIFY(flow.forward());
        QCOMPARE(flow.checkedNames(QAccessible::RadioButton), country.isEmpty() ? QStringList{} : QStringList{country});
        const bool auto_ = !country.isEmpty();
        QCOMPARE(flow.shows(autoDetected), auto_);
        QCOMPARE(flow.shows("Choose your country to tailor curricula and content."), !auto_);
        QCOMPARE(flow.screen->has(QAccessible::AlertMessage, "VPN or proxy detected"), blocked);
        // Without a preselected country the step has no answer, so the button is inert even when
        // nothing is blocked.
        QCOMPARE(flow.forwardLive(), auto_ && !blocked);
    }

    void regionReplyOverwritesTheCountryButNotWhatHangsOnIt() {
        // The reply is held back so that it comes in after the user has already chosen a country
        // and a class.
        Flow flow(Reply::json({{"country_name", "Ghana"}}).hold());
        QVERIFY(flow.forward());
        QVERIFY(flow.pick("Kenya") && flow.forward());
        QVERIFY(flow.pick("IB") && flow.forward());
        // Passes the role step with Teacher, which is preselected, and so comes to the class step.
        QVERIFY(flow.forward());
        QVERIFY(flow.pick("Grade 9"));
        QVERIFY(flow.regionChecked());
        QVERIFY(flow.backend.waitForHeld(1));
        QVERIFY(flow.backend.release());
        // The classes shown are now Ghana's; the Kenyan class picked stays the answer.
        QVERIFY(flow.screen->waitFor(QAccessible::RadioButton, "KG 1", 5000));
        // Grade 9 is not among Ghana's classes, so nothing looks checked, but the button stays
        // live because the answer is still stored. A country picked by the user would have cleared
        // it, as changingTheCountryClearsWhatHangsOnIt shows.
        QCOMPARE(flow.checkedNames(QAccessible::RadioButton), QStringList{});
        QVERIFY(flow.forwardLive());
        QVERIFY(flow.forward() && flow.forward());
        QCOMPARE(flow.handedOver()->countryName, std::optional<QString>("Ghana"));
        QCOMPARE(flow.handedOver()->grade, std::optional<QString>("Grade 9"));
    }

    void blockedRegionAndRecheck() {
        Flow flow(Reply::json({{"blocked", true}}));
        // The banner is awaited on the welcome step, before anything is pressed: the check does
        // not wait for the country step.
        QVERIFY(flow.screen->waitFor(QAccessible::AlertMessage, "VPN or proxy detected"));
        QVERIFY(flow.screen->has(QAccessible::Button, "Re-check"));
        QVERIFY(flow.forward());  // the block holds back only the country step
        // With a country picked the step would be valid, so the block alone is what keeps the
        // button inert.
        QVERIFY(flow.pick("Ghana"));
        QVERIFY(!flow.forwardLive());
        QVERIFY(flow.screen->click(QAccessible::Button, "Continue"));
        QCOMPARE(flow.page()->index(), 1);

        // The new reply is set before the click and held, which gives the test time to look at the
        // busy state before it lets the answer through.
        flow.backend.reply("GET", "/geo", Reply::json({{"blocked", false}}).hold());
        QVERIFY(flow.screen->click(QAccessible::Button, "Re-check"));
        // Busy: a spinner in the button's place until the reply.
        QVERIFY(!flow.screen->has(QAccessible::Button, "Re-check"));
        QVERIFY(flow.screen->has(QAccessible::ProgressBar, "Loading"));
        QVERIFY(flow.screen->has(QAccessible::AlertMessage, "VPN or proxy detected"));
        QVERIFY(flow.backend.waitForHeld(1));
        QVERIFY(flow.backend.release());
        QVERIFY(flow.screen->waitFor([&] { return !flow.screen->has(QAccessible::AlertMessage, "VPN or proxy detected"); }));
        // One request from the start and one from the button. The second reply names no country,
        // and so the user's choice of Ghana stays.
        QCOMPARE(flow.backend.requestsTo("GET", "/geo").size(), 2);
        QCOMPARE(flow.checkedNames(QAccessible::RadioButton), QStringList{"Ghana"});
        QVERIFY(flow.forwardLive());

    }

    void aLateBlockDoesNotStopAUserPastTheCountryStep() {
        // Held so that the block arrives when the country step is already behind the user;
        // blockedRegionAndRecheck covers a block that comes before it.
        Flow flow(Reply::json({{"blocked", true}}).hold());
        QVERIFY(flow.forward());
        QVERIFY(flow.pick("Ghana") && flow.forward());
        QVERIFY(flow.backend.waitForHeld(1));
        QVERIFY(flow.backend.release());
        QVERIFY(flow.screen->waitFor(QAccessible::AlertMessage, "VPN or proxy detected"));
        QVERIFY(flow.pick("IB"));
        QVERIFY(flow.forwardLive());
        // Goes from the curriculum to the role, on to the class step as a teacher, and after the
        // class to the last step.
        QVERIFY(flow.forward() && flow.forward() && flow.pick("B1") && flow.forward());
        // The banner stays on every step.
        QVERIFY(flow.screen->has(QAccessible::AlertMessage, "VPN or proxy detected"));
        QVERIFY(flow.forward());
        QCOMPARE(Router::instance().location(), QStringLiteral("/sign-up"));
    }

    void appearanceSwitchesTheThemeAtOnce() {
        Flow flow;
        QVERIFY(flow.forward() && flow.regionChecked());
        QVERIFY(flow.pick("Kenya") && flow.forward());
        QVERIFY(flow.pick("IB") && flow.forward());
        // Parent gives the shortest way to the last step, with no class or school to answer.
        QVERIFY(flow.pick("Parent") && flow.forward());
        QVERIFY(flow.shows("Make it yours"));
        QCOMPARE(flow.checkedNames(QAccessible::RadioButton), QStringList{"Auto"});
        QVERIFY(flow.shows("English"));
        QVERIFY(flow.pick("Dark"));
        // The cubit holds the chosen mode and the controller the theme in use, so checking both
        // shows that the choice took effect without leaving the step.
        QCOMPARE(ThemeCubit::instance().state().themeMode, ThemeMode::dark);
        QVERIFY(ThemeController::instance().data().isDark());
        QCOMPARE(flow.checkedNames(QAccessible::RadioButton), QStringList{"Dark"});
        QVERIFY(flow.pick("Light"));
        QCOMPARE(ThemeCubit::instance().state().themeMode, ThemeMode::light);
        QVERIFY(flow.pick("Auto"));
        // "Auto" stands for ThemeMode::system, the third mode beside dark and light.
        QCOMPARE(ThemeCubit::instance().state().themeMode, ThemeMode::system);
        // The notifications switch shows what it reports, and goes nowhere.
        QVERIFY(flow.checked(QAccessible::CheckBox, "Notifications"));
        QVERIFY(flow.tick("Notifications"));
        QVERIFY(!flow.checked(QAccessible::CheckBox, "Notifications"));
    }
};

// Q_OBJECT is used in a source file here, so the moc file has to be included below the class,
// where its declaration is known.
QUORVIN_TEST(TestOnboardingPage)
#include "test_onboarding_page.moc"
