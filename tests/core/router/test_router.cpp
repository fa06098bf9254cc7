/*
 * Runs a Router against a small in-memory route table and checks which page ends up shown, which
 * location it reports and how often pages and shells were built. Table supplies the builders and
 * the redirect rule, and its counters and hooks let a test watch or steer a navigation from
 * inside. Each builder names its widget after its path, so shownName can tell pages apart by
 * object name. The router's callbacks point back into the Table, which therefore has to be
 * declared before the router and outlive it. Most tests need no window; the one for transitions
 * puts the router's view in an exposed one.
 */
#include "core/router/navigator_view.h"
#include "core/router/router.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

#include <map>

namespace {

// A small route table whose pages record how often they were built.
struct Table {
    // Counts builds by path, with the error page under "error". A count that stays the same after
    // a navigation proves the page was kept and not rebuilt.
    std::map<QString, int> built;
    int shells = 0;
    // May be set before or after make(): the router's callback looks it up on each call. While it
    // is empty nothing is redirected.
    std::function<std::optional<QString>(const QString&)> rule;
    std::function<void(const QString&)> onBuild;

    // Returns a builder that holds its own copy of the path but only a pointer to this Table. The
    // count goes up first, then onBuild runs, then the widget is made, so a hook that navigates or
    // reads the router does so before its page exists.
    PageBuilder page(const QString& path) {
        return [this, path] {
            ++built[path];
            if (onBuild) onBuild(path);
            auto* w = new QLabel(path);
            w->setObjectName(path);
            return static_cast<QWidget*>(w);
        };
    }

    // "/a" to "/c" stand alone, "/x" to "/z" live inside the shell. The lambdas capture this, so
    // the Table must stay at its address for as long as the router is used.
    std::shared_ptr<Router> make() {
        RouteTable t;
        for (const char* p : {"/a", "/b", "/c"}) t.standalone.push_back({QString::fromLatin1(p), page(QString::fromLatin1(p))});
        for (const char* p : {"/x", "/y", "/z"}) t.shellChildren.push_back({QString::fromLatin1(p), page(QString::fromLatin1(p))});
        t.shell = [this](QWidget* navigator) {
            ++shells;
            auto* frame = new QWidget;
            frame->setObjectName(QStringLiteral("shell"));
            auto* l = new QVBoxLayout(frame);
            // Adding the navigator to the layout makes it a child of the frame, which is why tests
            // can ask whether the shell is an ancestor of a page.
            l->addWidget(navigator);
            return frame;
        };
        t.errorPage = page(QStringLiteral("error"));
        return std::make_shared<Router>(std::move(t), [this](const QString& path) {
            return rule ? rule(path) : std::nullopt;
        });
    }
};

// Gives an empty string while no page is shown, so a comparison fails instead of crashing on a
// null page.
QString shownName(Router& r) { return r.currentPage() ? r.currentPage()->objectName() : QString(); }

}  // namespace

class TestRouter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void goReplacesAndKeepsThePageOfTheShownLocation() {
        Table t;
        auto router = t.make();
        router->setTransitionsEnabled(false);
        router->go(QStringLiteral("/a?q=1"));
        QCOMPARE(router->location(), QStringLiteral("/a?q=1"));
        QCOMPARE(router->matchedLocation(), QStringLiteral("/a"));
        QWidget* first = router->currentPage();
        // Only the query differs, so the matched path is still "/a": the location changes while
        // the widget and its build count stay.
        router->go(QStringLiteral("/a?q=2"));
        QCOMPARE(router->currentPage(), first);
        QCOMPARE(router->location(), QStringLiteral("/a?q=2"));
        QCOMPARE(t.built[QStringLiteral("/a")], 1);
        router->go(QStringLiteral("/b"));
        QCOMPARE(shownName(*router), QStringLiteral("/b"));
        QVERIFY(!router->canPop());
    }

    void unmatchedShowsTheErrorPageOutsideTheShell() {
        Table t;
        auto router = t.make();
        // Starting inside the shell makes the later null check on shell() meaningful: the error
        // page has to take the shell's place.
        router->go(QStringLiteral("/x"));
        router->go(QStringLiteral("/nowhere?x=1"));
        QCOMPARE(shownName(*router), QStringLiteral("error"));
        QCOMPARE(router->location(), QStringLiteral("/nowhere?x=1"));
        QVERIFY(router->matchedLocation().isEmpty());
        QVERIFY(router->stateOf(router->currentPage())->error);
        QVERIFY(router->shell() == nullptr);
        router->go(QString());
        QCOMPARE(shownName(*router), QStringLiteral("error"));
    }

    void oneShellPerEntryAndOnePagePerGo() {
        Table t;
        auto router = t.make();
        router->go(QStringLiteral("/x"));
        QWidget* shell = router->shell();
        QVERIFY(shell);
        router->go(QStringLiteral("/y"));
        // Going to the shown location again must not build, which keeps the count for "/y" at 1
        // after two calls.
        router->go(QStringLiteral("/y"));
        router->go(QStringLiteral("/x"));
        QCOMPARE(router->shell(), shell);
        QCOMPARE(t.shells, 1);
        QCOMPARE(t.built[QStringLiteral("/y")], 1);
        QCOMPARE(t.built[QStringLiteral("/x")], 2);  // left, then entered again
        QVERIFY(shell->isAncestorOf(router->currentPage()));
        router->go(QStringLiteral("/a"));
        QVERIFY(router->shell() == nullptr);
        router->go(QStringLiteral("/z"));
        QCOMPARE(t.shells, 2);
    }

    void pushAndPop() {
        Table t;
        auto router = t.make();
        router->go(QStringLiteral("/a"));
        QWidget* a = router->currentPage();
        router->push(QStringLiteral("/b"), QStringLiteral("carried"));
        QCOMPARE(shownName(*router), QStringLiteral("/b"));
        QCOMPARE(*router->extraAs<QString>(), QStringLiteral("carried"));
        QVERIFY(router->canPop());
        router->pop();
        QCOMPARE(router->currentPage(), a);
        QCOMPARE(router->location(), QStringLiteral("/a"));
        // The extra belongs to the pushed entry, so popping back to "/a" uncovers an entry that
        // was given none.
        QVERIFY(!router->extra().has_value());
        router->pop();  // nothing under it
        QCOMPARE(router->currentPage(), a);

        // Inside the shell a pushed child stays in the same frame.
        router->go(QStringLiteral("/x"));
        QWidget* shell = router->shell();
        router->push(QStringLiteral("/y"));
        QCOMPARE(router->shell(), shell);
        QCOMPARE(router->location(), QStringLiteral("/y"));
        router->pop();
        QCOMPARE(router->location(), QStringLiteral("/x"));
        QCOMPARE(t.shells, 1);
        // A go to a covered location brings that page back.
        router->push(QStringLiteral("/b"));
        // "/b" stands outside the shell, so this also checks that the shell underneath survived
        // being covered.
        router->go(QStringLiteral("/x"));
        QCOMPARE(router->shell(), shell);
        QVERIFY(!router->canPop());
    }

    // A page without a route covers the shown one where it stands, keeps its
    // location and goes with pop() or any later go.
    void aPageWithoutARouteIsPushedOverTheShownOne() {
        Table t;
        auto router = t.make();
        router->setTransitionsEnabled(false);
        // With nothing shown there is no page to cover, and the call leaves the router empty.
        router->pushPage([] { return new QLabel(QStringLiteral("too early")); });
        QVERIFY(!router->currentPage());
        // Turns null when the widget is destroyed. The checks on it use QTRY_VERIFY, which runs
        // the event loop while it waits, so the deletion need not happen inside pop() or go().
        QPointer<QWidget> own;
        auto ownPage = [&own] {
            auto* w = new QLabel(QStringLiteral("own"));
            w->setObjectName(QStringLiteral("own"));
            own = w;
            return static_cast<QWidget*>(w);
        };

        router->go(QStringLiteral("/x?tab=1"));
        QWidget* x = router->currentPage();
        QWidget* shell = router->shell();
        router->pushPage(ownPage);
        QCOMPARE(shownName(*router), QStringLiteral("own"));
        QCOMPARE(router->location(), QStringLiteral("/x?tab=1"));
        QCOMPARE(router->matchedLocation(), QStringLiteral("/x"));
        QCOMPARE(router->shell(), shell);
        QVERIFY(shell->isAncestorOf(own));
        QVERIFY(router->canPop());
        // The page has no route of its own, yet running the rule again for the location beneath
        // must not remove it.
        router->refresh();
        QCOMPARE(router->currentPage(), own.data());
        router->pop();
        QCOMPARE(router->currentPage(), x);
        QTRY_VERIFY(!own);

        router->pushPage(ownPage);
        router->go(QStringLiteral("/y"));
        QTRY_VERIFY(!own);
        QCOMPARE(t.shells, 1);

        router->go(QStringLiteral("/a"));
        QWidget* a = router->currentPage();
        router->pushPage(ownPage);
        QCOMPARE(shownName(*router), QStringLiteral("own"));
        QCOMPARE(router->location(), QStringLiteral("/a"));
        router->pop();
        QCOMPARE(router->currentPage(), a);
        QTRY_VERIFY(!own);
        // Covering "/a" and uncovering it again must reuse the same widget, hence a single build.
        QCOMPARE(t.built[QStringLiteral("/a")], 1);
    }

    void thePageReadsItsExtraWhileBeingBuilt() {
        Table t;
        auto router = t.make();
        QString seen;
        // Runs inside the builder, so it proves the extra is readable before go() returns.
        t.onBuild = [&](const QString&) {
            if (auto* e = router->extraAs<QString>()) seen = *e;
        };
        router->go(QStringLiteral("/c"), QStringLiteral("someone@example.com"));
        QCOMPARE(seen, QStringLiteral("someone@example.com"));
        QCOMPARE(*std::any_cast<QString>(&router->stateOf(router->currentPage())->extra), seen);
    }

    void redirectChains_data() {
        QTest::addColumn<int>("redirects");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one") << 1 << false << "/b";
        QTest::newRow("five, the limit") << 5 << false << "/b";
        QTest::newRow("six, over the limit") << 6 << false << "error";
        QTest::newRow("loop") << 2 << true << "error";
    }
    void redirectChains() {
        QFETCH(int, redirects);
        QFETCH(bool, loop);
        QFETCH(QString, shown);
        Table t;
        // "/a" → "/a?1" → "/a?2" ... → "/b" (or back to "/a" for the loop).
        auto router = t.make();
        int step = 0;
        // The rule is handed the path without its query, so "/a?1" arrives as "/a" and the chain
        // goes on. With redirects at 5, steps 1 to 4 give "/a?1" to "/a?4" and step 5 gives "/b";
        // with 6, "/b" would be the sixth redirect and the error page shows instead.
        t.rule = [&](const QString& path) -> std::optional<QString> {
            if (path != QLatin1String("/a")) return std::nullopt;
            ++step;
            if (step < redirects) return QStringLiteral("/a?") + QString::number(step);
            // For the loop row step 1 gives "/a?1" and step 2 gives "/a", a location already
            // visited. If that went unnoticed, step 3 would return nothing and "/a" would be
            // shown, failing the row.
            if (step == redirects) return loop ? QStringLiteral("/a") : QStringLiteral("/b");
            return std::nullopt;
        };
        router->go(QStringLiteral("/a"));
        QCOMPARE(shownName(*router), shown);
    }

    void aRedirectToTheSameTextIsNoRedirect() {
        Table t;
        t.rule = [](const QString& path) -> std::optional<QString> {
            if (path == QLatin1String("/c")) return QStringLiteral("/c");
            return std::nullopt;
        };
        auto router = t.make();
        router->go(QStringLiteral("/c"));
        QCOMPARE(shownName(*router), QStringLiteral("/c"));
        // With a query the texts differ: one redirect, to the bare path.
        router->go(QStringLiteral("/c?x=1"));
        QCOMPARE(router->location(), QStringLiteral("/c"));
    }

    void refreshRunsTheRuleForTheShownLocation() {
        Table t;
        bool signedIn = true;
        t.rule = [&](const QString& path) -> std::optional<QString> {
            // "/a" is exempt, so the redirect settles there instead of being asked for again.
            if (!signedIn && path != QLatin1String("/a")) return QStringLiteral("/a");
            return std::nullopt;
        };
        auto router = t.make();
        QSignalSpy changed(router.get(), &Router::locationChanged);
        router->go(QStringLiteral("/y"));
        router->refresh();
        QCOMPARE(changed.count(), 1);  // nothing to change
        signedIn = false;
        router->refresh();
        QCOMPARE(router->location(), QStringLiteral("/a"));
        QVERIFY(router->shell() == nullptr);
        QCOMPARE(changed.count(), 2);
    }

    void navigationAskedForDuringABuildRunsAfterIt() {
        Table t;
        auto router = t.make();
        t.onBuild = [&](const QString& path) {
            // Calls go() while the outer go() is still building "/a". The inner request has to
            // wait for that build and then win, so "/b" is shown once the outer call returns.
            if (path == QLatin1String("/a")) router->go(QStringLiteral("/b"));
        };
        router->go(QStringLiteral("/a"));
        QCOMPARE(shownName(*router), QStringLiteral("/b"));
    }

    void transitionsAnimateOnlyRealChanges() {
        Table t;
        auto router = t.make();
        QWidget window;
        window.resize(800, 600);
        // Transitions are checked with the view in an exposed window, and without switching them
        // on first.
        auto* view = router->createView(&window);
        view->setGeometry(window.rect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        router->go(QStringLiteral("/x"));
        QVERIFY(!router->isTransitioning());  // the first page just appears
        router->go(QStringLiteral("/y"));
        QVERIFY(router->isTransitioning());
        QTRY_VERIFY_WITH_TIMEOUT(!router->isTransitioning(), 2000);
        // The location is already shown, so there is no second page to animate to.
        router->go(QStringLiteral("/y"));
        QVERIFY(!router->isTransitioning());
        // A change during a transition ends it first; the newest location wins.
        router->go(QStringLiteral("/a"));
        QVERIFY(router->isTransitioning());
        router->go(QStringLiteral("/z"));
        QCOMPARE(router->location(), QStringLiteral("/z"));
        QTRY_VERIFY_WITH_TIMEOUT(!router->isTransitioning(), 2000);
        QVERIFY(router->currentPage()->isVisible());
        router->setTransitionsEnabled(false);
        // With transitions off the new page must be visible as soon as go() returns, without
        // waiting on the event loop.
        router->go(QStringLiteral("/x"));
        QVERIFY(!router->isTransitioning());
        QVERIFY(router->currentPage()->isVisible());
    }
};

QUORVIN_TEST(TestRouter)
#include "test_router.moc"
