#include "core/router/navigator_view.h"
#include "core/ui/changes.h"
#include "core/ui/overlay_host.h"
#include "support/snack_reader.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using ui::OverlayHost;

namespace {

// A window with a screen in it; the change's request is kept so the test
// answers it when it likes.
struct Fixture {
    quorvin::test::TestScope scope;
    QWidget window;
    QPointer<QWidget> screen;
    Callback<int> pending;
    QStringList heard;  // what the screen heard

    Fixture() {
        auto* box = new QVBoxLayout(&window);
        screen = new QLabel(QStringLiteral("Screen"), &window);
        box->addWidget(screen);
        window.resize(600, 400);
        window.show();
    }

    bool start(const ChangeNotice& notice, WhenGone<int> whenGone = {}) {
        return runChange<int>(
            screen, notice, [this](Callback<int> done) { pending = std::move(done); },
            [this](Result<int> r) { heard << (r.ok() ? QStringLiteral("ok") : QStringLiteral("failed")); },
            std::move(whenGone));
    }
    void answer(Result<int> r) {
        auto done = std::move(pending);
        pending = {};
        done(std::move(r));
    }
    QString snack() { return quorvin::test::shownSnackText(&window); }
    std::optional<QColor> snackColour() {
        auto* s = quorvin::test::shownSnack(&window);
        return s ? s->options().background : std::nullopt;
    }
};

enum Answer { done, refused, noAnswer, unreadable };

Result<int> resultOf(Answer a) {
    switch (a) {
    case done: return 1;
    case refused: return ApiException{QStringLiteral("Not allowed."), 403};
    case noAnswer: return ApiException{QStringLiteral("Cannot reach the server."), std::nullopt};
    default: return ReadError{QStringLiteral("x")};
    }
}

ChangeNotice notice(const QString& key = {}) {
    ChangeNotice n;
    n.busyKey = key;
    n.lists = {QStringLiteral("things")};
    n.doneText = QStringLiteral("Thing saved.");
    return n;
}

}  // namespace

class TestChanges : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // While its screen is there, the screen alone hears the answer: the
    // change says nothing of its own and tells no list.
    void shownScreenHearsTheAnswer() {
        Fixture f;
        QSignalSpy changed(&PendingRequests::instance(), &PendingRequests::listChanged);
        QVERIFY(f.start(notice()));
        f.answer(7);
        QCOMPARE(f.heard, QStringList{"ok"});
        QCOMPARE(f.snack(), QString());
        QCOMPARE(changed.size(), 0);
    }

    // Once the screen has gone, the answer shows in its window and the lists
    // it changed are told, unless the server refused it.
    void goneScreenStillEndsVisibly_data() {
        QTest::addColumn<int>("answer");  // an Answer
        QTest::addColumn<bool>("unreadableIsDone");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<bool>("listsTold");
        QTest::newRow("done") << int(done) << true << "Thing saved." << true;
        QTest::newRow("refused") << int(refused) << true << "Not allowed." << false;
        QTest::newRow("no answer") << int(noAnswer) << true << "Cannot reach the server." << true;
        QTest::newRow("unreadable, counts as done") << int(unreadable) << true << "Thing saved." << true;
        QTest::newRow("unreadable, outcome unknown") << int(unreadable) << false << changes::unknownOutcomeText() << true;
    }
    void goneScreenStillEndsVisibly() {
        QFETCH(int, answer);
        QFETCH(bool, unreadableIsDone);
        QFETCH(QString, snack);
        QFETCH(bool, listsTold);
        Fixture f;
        QSignalSpy changed(&PendingRequests::instance(), &PendingRequests::listChanged);
        ChangeNotice n = notice();
        n.unreadableIsDone = unreadableIsDone;
        QVERIFY(f.start(n));
        delete f.screen;
        f.answer(resultOf(Answer(answer)));
        QVERIFY(f.heard.isEmpty());
        QCOMPARE(f.snack(), snack);
        QCOMPARE(changed.size(), listsTold ? 1 : 0);
        if (listsTold) QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("things"));
    }

    // A screen reloads on the lists it names, and only on those.
    void reloadOnNamedLists() {
        Fixture f;
        QObject listener;
        int reloads = 0;
        changes::reloadOn(&listener, {QStringLiteral("things"), QStringLiteral("more")}, [&] { ++reloads; });
        PendingRequests::instance().touch(QStringLiteral("others"));
        QCOMPARE(reloads, 0);
        QVERIFY(f.start(notice()));
        delete f.screen;
        f.answer(1);
        QCOMPARE(reloads, 1);
    }

    // A failure's colour, and what the screen adds once it has gone.
    void colourAndWhenGone() {
        Fixture f;
        ChangeNotice n = notice();
        n.failureColor = QColor(0xFFF44336);
        QWidget* toldWindow = nullptr;
        QVERIFY(f.start(n, [&](const Result<int>& r, QWidget* window) {
            QVERIFY(!r.ok());
            toldWindow = window;
        }));
        delete f.screen;
        f.answer(ApiException{QStringLiteral("Declined."), 402});
        QCOMPARE(f.snack(), QStringLiteral("Declined."));
        QCOMPARE(f.snackColour(), std::optional<QColor>(QColor(0xFFF44336)));
        QCOMPARE(toldWindow, &f.window);
    }

    // A change dropped once its screen has gone (a checkout) says nothing.
    void droppedWhenGone() {
        Fixture f;
        ChangeNotice n = notice(QStringLiteral("checkout:pro"));
        n.dropWhenGone = true;
        bool told = false;
        QSignalSpy changed(&PendingRequests::instance(), &PendingRequests::listChanged);
        QVERIFY(f.start(n, [&](const Result<int>&, QWidget*) { told = true; }));
        delete f.screen;
        f.answer(1);
        QCOMPARE(f.snack(), QString());
        QVERIFY(!told);
        QCOMPARE(changed.size(), 0);
        QVERIFY(!PendingRequests::instance().isPending(QStringLiteral("checkout:pro")));
    }

    // While a change of a busy key runs, no second one starts, whatever became
    // of the screen that started it; its end frees the key.
    void busyKeyTakesOneAtATime() {
        Fixture f;
        QVERIFY(f.start(notice(QStringLiteral("pay:7"))));
        Callback<int> first = std::move(f.pending);
        f.pending = {};
        delete f.screen;
        f.screen = new QLabel(&f.window);
        QVERIFY(PendingRequests::instance().isPending(QStringLiteral("pay:7")));
        QVERIFY(!f.start(notice(QStringLiteral("pay:7"))));
        QVERIFY(!f.pending);
        QVERIFY(f.start(notice(QStringLiteral("pay:8"))));
        first(1);
        QVERIFY(!PendingRequests::instance().isPending(QStringLiteral("pay:7")));
        QVERIFY(f.start(notice(QStringLiteral("pay:7"))));
    }

    // A send that itself refuses (the service's own guard) frees the key.
    void refusedSendFreesTheKey() {
        Fixture f;
        const bool sent = runChange<int>(
            f.screen, notice(QStringLiteral("k")), [](Callback<int>) { return false; }, Callback<int>());
        QVERIFY(!sent);
        QVERIFY(!PendingRequests::instance().isPending(QStringLiteral("k")));
    }

    // A screen in a dialog has gone once the dialog has closed, even before
    // the dialog object itself is deleted.
    void dialogClosedCountsAsGone() {
        Fixture f;
        auto* content = new QLabel(QStringLiteral("Dialog"));
        OverlayHost::of(&f.window)->showDialog(content);
        QPointer<QWidget> dialog(content);
        QStringList heard;
        QVERIFY(runChange<int>(
            content, notice(), [&](Callback<int> done) { f.pending = std::move(done); },
            [&](Result<int>) { heard << "dialog"; }));
        QVERIFY(ui::Modal::closeWith(content));
        QVERIFY(dialog);  // deleted later
        f.answer(1);
        QVERIFY(heard.isEmpty());
        QCOMPARE(f.snack(), QStringLiteral("Thing saved."));
    }

    // A page that left its navigator has gone for its changes from that
    // moment, while its transition runs and before it is deleted.
    void pageLeavingItsNavigatorCountsAsGone_data() {
        QTest::addColumn<bool>("transitions");
        QTest::newRow("at once") << false;
        QTest::newRow("while its transition runs") << true;
    }
    void pageLeavingItsNavigatorCountsAsGone() {
        QFETCH(bool, transitions);
        Fixture f;
        auto* navigator = new NavigatorView(&f.window);
        f.window.layout()->addWidget(navigator);
        navigator->setTransitionsEnabled(transitions);
        auto* page = new QWidget;
        auto* inside = new QLabel(QStringLiteral("Inside"), page);
        navigator->present(page, PageTransition::none, false, {});
        QTRY_VERIFY(inside->isVisible());
        QStringList heard;
        QVERIFY(runChange<int>(
            inside, notice(), [&](Callback<int> done) { f.pending = std::move(done); },
            [&](Result<int>) { heard << "page"; }));
        QPointer<QWidget> leaving(page);
        navigator->present(new QWidget, PageTransition::fade, true, {page});
        QCOMPARE(navigator->isTransitioning(), transitions);
        QVERIFY(leaving);
        QVERIFY(NavigatorView::isLeaving(inside));
        f.answer(1);
        QVERIFY(heard.isEmpty());
        QCOMPARE(f.snack(), QStringLiteral("Thing saved."));
        QTRY_VERIFY(!leaving);
    }
};

QUORVIN_TEST(TestChanges)
#include "test_changes.moc"
