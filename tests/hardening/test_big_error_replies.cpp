// A server that answers a sign-in with an error of 10 MB: the message shows,
// cut as the banner cuts it, and the window keeps answering meanwhile. The
// backend serves from a thread of its own, so that writing the reply out
// does not count as the client's stall.

#include "core/router/app_router.h"
#include "core/router/router.h"
#include "core/ui/accessible.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "support/backend_client.h"
#include "support/screen_driver.h"
#include "support/stall_meter.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QElapsedTimer>
#include <QThread>
#include <QVBoxLayout>
#include <QtTest>

using namespace quorvin::test;

namespace {

// A test backend made, run and destroyed on a thread of its own. Only its
// address is read from the test's thread.
class BackendThread {
public:
    explicit BackendThread(const std::function<void(TestBackend&)>& routes) : anchor_(new QObject) {
        anchor_->moveToThread(&thread_);
        QObject::connect(&thread_, &QThread::finished, anchor_, &QObject::deleteLater);
        thread_.start();
        QMetaObject::invokeMethod(
            anchor_,
            [this, routes] {
                backend_ = new TestBackend;
                routes(*backend_);
            },
            Qt::BlockingQueuedConnection);
    }
    ~BackendThread() {
        QMetaObject::invokeMethod(anchor_, [this] { delete backend_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    const TestBackend& backend() const { return *backend_; }

private:
    QThread thread_;
    QObject* anchor_;
    TestBackend* backend_ = nullptr;
};

// The application's root in a window, its client talking to `server`.
struct AppAgainst {
    explicit AppAgainst(const TestBackend& server) {
        useBackend(scope, server);
        scope.provide<Timers>(std::make_shared<ManualTimers>());
        window.resize(1280, 860);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(createAppRoot(&window));
        Router::instance().setTransitionsEnabled(false);
    }
    ~AppAgainst() {
        delete Router::instance().view();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TestScope scope;
    QWidget window;
};

QString wordsOf(qsizetype bytes) {
    const QString word = QStringLiteral("Too many attempts from this network ");
    QString text;
    text.reserve(bytes);
    while (text.size() + word.size() <= bytes) text += word;
    return text;
}

}  // namespace

class TestBigErrorReplies : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aTenMegabyteErrorShowsWithoutAStall_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ownMessage");  // the server's message shows (else the client's own)
        QTest::newRow("429") << 429 << true;
        QTest::newRow("500") << 500 << false;
    }
    void aTenMegabyteErrorShowsWithoutAStall() {
        QFETCH(int, status);
        QFETCH(bool, ownMessage);
        const QString message = wordsOf(qsizetype(10) << 20);
        BackendThread server([&](TestBackend& b) { b.reply("POST", "/auth/login", Reply::message(status, message)); });
        AppAgainst app(server.backend());
        Router::instance().go(QStringLiteral("/sign-in"));
        ScreenDriver screen(&app.window);
        QVERIFY2(screen.type(QAccessible::EditableText, "Email address", "ama@school.test"), screen.why());
        QVERIFY2(screen.type(QAccessible::EditableText, "Password", "secret-1"), screen.why());
        auto* button = qobject_cast<AuthGradientButton*>(screen.find(QAccessible::Button, "Sign In"));
        QVERIFY(button);

        const QString shown = ownMessage ? ui::spokenText(message)
                                         : QStringLiteral("Something went wrong on our end. Please try again shortly.");
        if (ownMessage) QVERIFY(shown.size() < 2100 && message.startsWith(shown.chopped(1)));
        QElapsedTimer clock;
        clock.start();
        StallMeter stalls;
        QVERIFY2(screen.click(QAccessible::Button, "Sign In"), screen.why());
        QVERIFY2(screen.waitFor(QAccessible::AlertMessage, shown, 60000), "no banner with the message");
        app.window.repaint();
        const qint64 shownMs = clock.elapsed();
        const qint64 stallMs = stalls.longestMs();
        const qint64 busyMs = stalls.longestBusyMs();
        qInfo("%d with a 10 MB body: banner after %lld ms, longest UI stall %lld ms (%lld ms of UI-thread work)", status,
              shownMs, stallMs, busyMs);
        QVERIFY(!button->loading());
        // The UI thread's own work between two ticks: a shared machine that
        // leaves it waiting for a core stretches the clock's figure, not this.
        QVERIFY2(busyMs < 100, qPrintable(QString::number(busyMs)));
        // Nor does it wait on the worker: the clock sees no long stop either.
        QVERIFY2(stallMs < 1000, qPrintable(QString::number(stallMs)));
    }
};

QUORVIN_TEST(TestBigErrorReplies)
#include "test_big_error_replies.moc"
