#include "core/app/quorvin_app.h"
#include "core/app/startup.h"
#include "core/router/app_router.h"
#include "core/router/router.h"
#include "core/session/session_cubit.h"
#include "core/storage/device_info.h"
#include "core/storage/preference_store.h"
#include "core/storage/token_store.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_cubit.h"
#include "core/widgets/quorvin_logo.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "features/splash/presentation/pages/splash_page.h"
#include "features/splash/presentation/widgets/lottie_view.h"
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "support/backend_client.h"
#include "support/memory_credential_store.h"
#include "support/paint_counter.h"
#include "support/screen_driver.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QPaintEvent>
#include <QPainter>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <cstring>

using namespace quorvin::test;

namespace {

// Whether rlottie is mapped into this process now (its threads run only then).
bool rlottieMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("librlottie");
}

// The voluntary context switches of each of Qt's pool threads, by thread id:
// a job run on one wakes it, and a job that needs another thread starts one.
QMap<QString, long> pooledThreadWakeUps() {
    QMap<QString, long> out;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || !comm.readAll().startsWith("Thread (pooled)")) continue;
        QFile status(tasks.filePath(tid + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:")) out.insert(tid, line.mid(24).trimmed().toLong());
    }
    return out;
}

// The region of each paint of the widgets it watches.
class PaintRegions : public QObject {
public:
    QList<QRegion> regions;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) regions.append(static_cast<QPaintEvent*>(e)->region());
        return false;
    }
};

// The backdrop of a page of `size` drawn directly, as the page used to draw it.
QImage directBackdrop(const QSize& size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    AuthBackground::paintBackdrop(p, size);
    return img;
}

// Whether the top and bottom `rows` rows of `a` and `b` (where the discs lie,
// clear of the splash's column) are the same pixels.
bool sameEdges(const QImage& a, const QImage& b, int rows) {
    if (a.size() != b.size()) return false;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int r = 0; r < x.height(); ++r) {
        if (r >= rows && r < x.height() - rows) continue;
        if (std::memcmp(x.constScanLine(r), y.constScanLine(r), size_t(x.width()) * 4) != 0) return false;
    }
    return true;
}

const QByteArray storedUser = R"({"id":7,"role":"teacher","name":"Cached Teacher"})";

BackendJson userObject(const char* role, bool verified = true) {
    return {{"id", 9}, {"role", role}, {"name", "Ama Owusu"}, {"email", "ama@example.com"},
            {"email_verified", verified}, {"phone_verified", verified}};
}

// A start of the client: the scope, the stored state, then the root, which
// shows "/splash". Time runs only when the test advances it.
struct Start {
    TestScope scope;
    std::shared_ptr<ManualTimers> timers = std::make_shared<ManualTimers>();
    TestBackend backend;
    std::unique_ptr<QWidget> window;

    Start() {
        scope.provide<Timers>(timers);
        useBackend(scope, backend);
    }

    // "-": nothing stored.
    void store(const QString& token, bool onboarded) {
        if (token != QLatin1String("-")) memoryCredentials().entries.insert(QStringLiteral("quorvin.token"), token);
        PreferenceStore::instance().setString(QStringLiteral("quorvin.user"), QString::fromUtf8(storedUser));
        if (onboarded) DeviceInfo::setOnboarded();
        bool loaded = false;
        TokenStore::load([&loaded] { loaded = true; });
        QVERIFY(QTest::qWaitFor([&] { return loaded; }, 5000));
        // The read's own time bound is gone too, so the splash's wait is the only timer.
        QVERIFY(QTest::qWaitFor([&] { return timers->activeCount() == 0; }, 5000));
    }

    void run() {
        window = std::make_unique<QWidget>();
        window->resize(1280, 860);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(createAppRoot(window.get()));
        Router::instance().setTransitionsEnabled(false);
    }

    QString location() const { return Router::instance().location(); }
    SplashPage* splash() const { return qobject_cast<SplashPage*>(Router::instance().currentPage()); }
    // The splash's own wait is the one timer running once the reads are done.
    bool waiting() const { return timers->activeCount() == 1; }
};

}  // namespace

class TestSplashPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decidesWhereTheStartGoes_data() {
        QTest::addColumn<QString>("token");     // "-": none stored
        QTest::addColumn<bool>("onboarded");
        QTest::addColumn<int>("status");        // of GET /auth/me; 0: no server listening
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("lands");
        QTest::addColumn<QString>("role");      // of the published user; "": none published
        const QByteArray gov = QByteArray::fromStdString(BackendJson{{"user", userObject("gov_officer")}}.dump());
        QTest::newRow("no token, flag unset") << "-" << false << 200 << gov << "/onboarding" << "";
        QTest::newRow("no token, flag set") << "-" << true << 200 << gov << "/sign-in" << "";
        QTest::newRow("empty token") << "" << true << 200 << gov << "/sign-in" << "";
        QTest::newRow("rejected token, flag unset") << "tok" << false << 401 << QByteArray(R"({"message":"Unauthenticated."})")
                                                    << "/onboarding" << "";
        QTest::newRow("rejected token, flag set") << "tok" << true << 401 << QByteArray(R"({"message":"Unauthenticated."})")
                                                  << "/sign-in" << "";
        QTest::newRow("server error") << "tok" << true << 500 << QByteArray(R"({"message":"Boom"})") << "/sign-in" << "";
        QTest::newRow("server down") << "tok" << false << 0 << QByteArray() << "/onboarding" << "";
        QTest::newRow("reply without a user") << "tok" << true << 200 << QByteArray(R"({"ok":true})") << "/sign-in" << "";
        QTest::newRow("user not an object") << "tok" << true << 200 << QByteArray(R"({"user":"gov"})") << "/sign-in" << "";
        QTest::newRow("government officer") << "tok" << false << 200 << gov << "/analytics" << "govOfficer";
        // The splash leaves the verification gates to the router.
        QTest::newRow("unverified teacher")
            << "tok" << true << 200
            << QByteArray::fromStdString(BackendJson{{"user", userObject("teacher", false)}}.dump()) << "/verify-email"
            << "teacher";
    }
    void decidesWhereTheStartGoes() {
        QFETCH(QString, token);
        QFETCH(bool, onboarded);
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, lands);
        QFETCH(QString, role);

        Start start;
        start.backend.reply("GET", "/auth/me", Reply::raw(status ? status : 200, "application/json", reply));
        // Nothing listening: the call fails without an answer.
        if (status == 0)
            start.scope.provide(
                std::make_shared<ApiClient>(QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(refusedPort()))));
        start.store(token, onboarded);
        int published = 0;
        QObject::connect(&SessionCubit::instance(), &CubitBase::changed, [&] { ++published; });
        start.run();
        QCOMPARE(start.location(), QStringLiteral("/splash"));

        QVERIFY(QTest::qWaitFor([&] { return start.waiting(); }, 5000));
        const bool asked = token == QLatin1String("tok") && status != 0;
        QCOMPARE(start.backend.requestsTo("GET", "/auth/me").size(), asked ? 1 : 0);
        start.timers->advance(SplashPage::waitMs - 1);
        QCOMPARE(start.location(), QStringLiteral("/splash"));
        QCOMPARE(published, 0);
        start.timers->advance(1);
        QCOMPARE(start.location(), lands);
        QVERIFY(!Router::instance().canPop());  // the splash is on no back stack

        const AppUser& user = SessionCubit::instance().state();
        QCOMPARE(published, role.isEmpty() ? 0 : 1);
        QCOMPARE(user.isAuthenticated(), !role.isEmpty());
        if (!role.isEmpty()) QCOMPARE(userRoleName(user.role()), role);
        // Nothing is removed, whatever the server said; no message is shown.
        if (token != QLatin1String("-")) QCOMPARE(TokenStore::token(), std::optional<QString>(token));
        QVERIFY(TokenStore::cachedUser().has_value());
        QCOMPARE(memoryCredentials().removes, 0);
        ScreenDriver screen(start.window.get());
        QCOMPARE(screen.names(QAccessible::AlertMessage), QStringList{});
    }

    void waitStartsAfterTheReads() {
        Start start;
        start.backend.reply("GET", "/auth/me",
                            Reply::json({{"user", userObject("student")}}).hold());
        start.store(QStringLiteral("tok"), true);
        start.run();
        QVERIFY(start.backend.waitForHeld(1));
        // However long the server takes, the 1500 ms have not begun.
        start.timers->advance(5000);
        QCOMPARE(start.location(), QStringLiteral("/splash"));
        QVERIFY(start.backend.release());
        QVERIFY(QTest::qWaitFor([&] { return start.waiting(); }, 5000));
        start.timers->advance(SplashPage::waitMs - 1);
        QCOMPARE(start.location(), QStringLiteral("/splash"));
        start.timers->advance(1);
        QCOMPARE(start.location(), QStringLiteral("/student"));
    }

    // The window's first frame is the splash's backdrop, painted before the
    // credential store is read or the theme is made; the root is built while
    // the store answers, and the splash decides only with the session that
    // start-up restored.
    void theFirstFrameComesBeforeTheStoredSession() {
        Start start;
        start.backend.reply("GET", "/auth/me", Reply::json({{"user", userObject("gov_officer")}}));
        memoryCredentials().entries.insert(QStringLiteral("quorvin.token"), QStringLiteral("tok"));
        memoryCredentials().delayMs = 200;
        PreferenceStore::instance().setString(QStringLiteral("quorvin.user"), QString::fromUtf8(storedUser));
        DeviceInfo::setOnboarded();

        bool rooted = false;
        int readsAtFirstPaint = -1;
        bool themeAtFirstPaint = true;
        quorvin::test::PaintCounter spy([&] {
            if (readsAtFirstPaint >= 0) return;
            readsAtFirstPaint = memoryCredentials().reads;
            themeAtFirstPaint = QuorvinApp::current().has<ThemeController>();
        });
        std::unique_ptr<QMainWindow> window = startClient({}, [&](QMainWindow*) {
            rooted = true;
            Router::instance().setTransitionsEnabled(false);
        });
        QWidget* first = window->centralWidget();
        first->installEventFilter(&spy);
        QVERIFY(QTest::qWaitFor([&] { return rooted; }, 5000));
        QCOMPARE(readsAtFirstPaint, 0);
        QVERIFY(!themeAtFirstPaint);
        QCOMPARE(start.location(), QStringLiteral("/splash"));
        QVERIFY(start.splash());
        QVERIFY(QTest::qWaitFor([&] { return start.splash()->isVisible(); }, 2000));
        // The store has not answered yet: the splash asks nothing so far.
        QVERIFY(!SessionCubit::instance().state().isAuthenticated());
        QVERIFY(start.backend.requestsTo("GET", "/auth/me").isEmpty());

        const auto me = start.backend.waitForRequest("GET", "/auth/me");
        QVERIFY(me);
        QCOMPARE(me->header("Authorization"), std::optional<QByteArray>("Bearer tok"));
        QVERIFY(QTest::qWaitFor([&] { return start.waiting(); }, 5000));
        start.timers->advance(SplashPage::waitMs);
        QCOMPARE(start.location(), QStringLiteral("/analytics"));
    }

    // A 5 MB name from /auth/me is not kept: the next start, answered 401,
    // reaches sign-in within a moment.
    void aHugeUserNeverBricksTheStart() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Quorvin.ini"));
        QHash<QString, QString> left;
        {
            Start first;
            first.scope.provide(preferenceStoreAt(path));
            BackendJson user = userObject("teacher");
            user["name"] = std::string(5 << 20, 'n');
            first.backend.reply("GET", "/auth/me", Reply::json({{"user", user}}));
            first.store(QStringLiteral("tok"), true);
            first.run();
            QVERIFY(first.backend.waitForRequest("GET", "/auth/me", 20000));
            QVERIFY(QTest::qWaitFor([&] { return first.waiting(); }, 20000));
            left = memoryCredentials().entries;
        }
        QVERIFY(QFileInfo(path).size() < 64 * 1024);

        Start next;
        next.scope.provide(preferenceStoreAt(path));
        next.backend.reply("GET", "/auth/me", Reply::message(401, QStringLiteral("Unauthenticated.")));
        memoryCredentials().entries = left;
        QElapsedTimer clock;
        clock.start();
        startUp([&] { next.run(); });
        QVERIFY(QTest::qWaitFor([&] { return next.window && next.waiting(); }, 5000));
        next.timers->advance(SplashPage::waitMs);
        QCOMPARE(next.location(), QStringLiteral("/sign-in"));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    }

    // After Sign Out no start signs back in, not when the credential store
    // refused to remove the token and the logout failed too: the next start
    // asks nothing, reaches sign-in and removes the token left behind.
    void aSignOutIsNeverUndoneByAStart() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Quorvin.ini"));
        QHash<QString, QString> left;
        {
            Start first;
            first.scope.provide(preferenceStoreAt(path));
            first.backend.reply("POST", "/auth/logout", Reply::message(500, QStringLiteral("Down")));
            first.store(QStringLiteral("tok"), true);
            memoryCredentials().failRemoves = true;
            bool done = false;
            QObject ctx;
            AuthService().logout(&ctx, [&](Result<Unit>) { done = true; });
            QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
            QVERIFY(first.backend.waitForRequest("POST", "/auth/logout"));
            left = memoryCredentials().entries;
        }
        QCOMPARE(left.value(QStringLiteral("quorvin.token")), QStringLiteral("tok"));

        Start next;
        next.scope.provide(preferenceStoreAt(path));
        next.backend.reply("GET", "/auth/me", Reply::json({{"user", userObject("gov_officer")}}));
        memoryCredentials().entries = left;
        startUp([&] { next.run(); });
        QVERIFY(QTest::qWaitFor([&] { return next.window && next.waiting(); }, 5000));
        next.timers->advance(SplashPage::waitMs);
        QCOMPARE(next.location(), QStringLiteral("/sign-in"));
        QVERIFY(!SessionCubit::instance().state().isAuthenticated());
        QVERIFY(next.backend.requestsTo("GET", "/auth/me").isEmpty());
        QVERIFY(memoryCredentials().entries.isEmpty());
    }

    void pageGoneMeansNothingHappens_data() {
        QTest::addColumn<bool>("duringWait");  // else while the server is still answering
        QTest::newRow("route replaced during the wait") << true;
        QTest::newRow("window closed before the reply") << false;
    }
    void pageGoneMeansNothingHappens() {
        QFETCH(bool, duringWait);
        Start start;
        start.backend.reply("GET", "/auth/me",
                            Reply::json({{"user", userObject("gov_officer")}}).hold());
        start.store(QStringLiteral("tok"), true);
        start.run();
        QPointer<SplashPage> splash = start.splash();
        QVERIFY(splash);
        int published = 0;
        QObject::connect(&SessionCubit::instance(), &CubitBase::changed, [&] { ++published; });
        QVERIFY(start.backend.waitForHeld(1));
        if (duringWait) {
            QVERIFY(start.backend.release());
            QVERIFY(QTest::qWaitFor([&] { return start.waiting(); }, 5000));
            Router::instance().go(QStringLiteral("/forgot-password"));
            start.timers->advance(SplashPage::waitMs);
            QCOMPARE(start.location(), QStringLiteral("/forgot-password"));
        } else {
            start.window.reset();
            QVERIFY(!splash);
            QVERIFY(start.backend.release());
            // The call itself still finishes, and stores the user it got.
            QVERIFY(QTest::qWaitFor([] {
                return TokenStore::cachedUser().value_or(Json())["role"] == "gov_officer";
            }, 5000));
            start.timers->advance(SplashPage::waitMs);
        }
        QTest::qWait(20);  // checks that nothing is published
        QCOMPARE(published, 0);
        QVERIFY(!SessionCubit::instance().state().isAuthenticated());
    }

    void showsTheLogoTaglineAndLoopingAnimation() {
        Start start;
        start.store(QStringLiteral("-"), false);
        start.run();
        SplashPage* splash = start.splash();
        QVERIFY(splash);
        ScreenDriver screen(start.window.get());
        QCOMPARE(screen.names(QAccessible::Button), QStringList{});  // reacts to no input
        auto* logo = splash->findChild<QuorvinLogo*>();
        QVERIFY(logo);
        QCOMPARE(logo->measures().size, 64.0);
        // With its name and tagline: screen readers hear the tagline as the logo's description.
        QCOMPARE(findUnder(splash, QAccessible::Graphic, QStringLiteral("Quorvin")), static_cast<QWidget*>(logo));
        QCOMPARE(logo->accessibleDescription(), QuorvinLogo::tagline);
        QVERIFY(!logo->compact());
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("Global Curricula. Unlimited Learning.")));

        // The embedded animation plays, frame after frame, and loops.
        auto* animation = splash->findChild<LottieView*>();
        QVERIFY(animation && animation->isLoaded());
        QVERIFY(!splash->spinner());
        const int frames = animation->frameCount();
        QVERIFY(frames > 1);
        QSet<int> seen;
        QObject::connect(animation, &LottieView::frameDrawn, [&](int f) { seen.insert(f); });
        const int loopMs = int(1000.0 * frames / animation->frameRate());
        QVERIFY(QTest::qWaitFor([&] { return seen.contains(0) && seen.size() > frames / 2; }, loopMs * 3 + 2000));

        // The intro has run once and settled.
        auto settled = [&] { return splash->intro().opacity == 1.0 && splash->intro().scale == 1.0; };
        QVERIFY(QTest::qWaitFor(settled, 3000));
        QTest::qWait(50);  // checks that it stays settled
        QVERIFY(settled());

        // The backdrop is light in every theme, and so the name stays dark on it.
        ThemeCubit::instance().setDarkMode();
        // The text lies right of the mark.
        const QImage name = logo->grab(QRect(64, 0, logo->width() - 64, logo->height())).toImage();
        bool dark = false;
        for (int y = 0; y < name.height() && !dark; ++y)
            for (int x = 0; x < name.width() && !dark; ++x) dark = (name.pixel(x, y) | 0xFF000000u) == 0xFF1A1A2Eu;
        QVERIFY(dark);
    }

    void theAnimationCostsTheBackdropNoRedraw() {
        Start start;
        start.store(QStringLiteral("-"), false);
        start.run();
        start.window->show();
        SplashPage* splash = start.splash();
        QVERIFY(splash);
        auto* animation = splash->findChild<LottieView*>();
        auto* background = splash->findChild<AuthBackground*>();
        QVERIFY(animation && animation->isLoaded() && background);
        QVERIFY(QTest::qWaitFor([&] { return splash->intro().opacity == 1.0 && splash->intro().scale == 1.0; }, 5000));
        int drawn = 0;
        QObject::connect(animation, &LottieView::frameDrawn, [&] { ++drawn; });
        // Past the first frames after the intro, which repaint the whole page.
        QVERIFY(QTest::qWaitFor([&] { return drawn >= 3; }, 5000));
        QVERIFY(background->backdropRenders() >= 1);

        // Frame after frame: the backdrop is not drawn again, the page under
        // the animation is only copied where the animation lies, and Qt's
        // pool runs no job.
        const int renders = background->backdropRenders();
        const QMap<QString, long> pool = pooledThreadWakeUps();
        PaintRegions paints;
        background->installEventFilter(&paints);
        drawn = 0;
        QVERIFY(QTest::qWaitFor([&] { return drawn >= 12; }, 10000));
        background->removeEventFilter(&paints);
        QCOMPARE(background->backdropRenders(), renders);
        QCOMPARE(pooledThreadWakeUps(), pool);
        const QRect under(animation->mapTo(background, QPoint(0, 0)), animation->size());
        for (const QRegion& r : std::as_const(paints.regions)) QVERIFY(under.contains(r.boundingRect()));

        // The page looks as when its backdrop is drawn directly.
        QVERIFY(sameEdges(background->grab().toImage(), directBackdrop(background->size()), 120));

        // Another size draws the backdrop again, at that size.
        const QSize oldSize = background->size();
        const int beforeResize = background->backdropRenders();
        start.window->resize(1100, 760);
        QVERIFY(QTest::qWaitFor([&] { return background->backdropRenders() > beforeResize; }, 5000));
        QVERIFY(background->size() != oldSize);
        QVERIFY(sameEdges(background->grab().toImage(), directBackdrop(background->size()), 120));

        // So does a change of theme.
        const int beforeTheme = background->backdropRenders();
        ThemeCubit::instance().setDarkMode();
        QVERIFY(QTest::qWaitFor([&] { return background->backdropRenders() > beforeTheme; }, 5000));
        QVERIFY(sameEdges(background->grab().toImage(), directBackdrop(background->size()), 120));
    }

    void markFliesOnToOnboarding() {
        Start start;
        start.store(QStringLiteral("-"), false);
        start.run();
        ScreenDriver screen(start.window.get());
        QPointer<QWidget> splash = start.splash();
        Router::instance().setTransitionsEnabled(true);
        start.timers->advance(SplashPage::waitMs);
        QCOMPARE(start.location(), QStringLiteral("/onboarding"));
        QVERIFY(Router::instance().isTransitioning());
        // Both pages show the "brand-hero" mark: it moves from the one to the other.
        QVERIFY(splash);
        const std::optional<HeroFlight> flight =
            QuorvinLogo::heroFlight(Router::instance().view(), splash, Router::instance().currentPage());
        QVERIFY(flight);
        QCOMPARE(flight->from.size(), QSizeF(64, 64));
        QCOMPARE(flight->to.size(), QSizeF(38, 38));
        Router::instance().finishTransitions();
    }

    void introOvershootsOnlyInScale() {
        QCOMPARE(SplashPage::introAt(0).opacity, 0.0);
        QCOMPARE(SplashPage::introAt(0).scale, 0.8);
        QCOMPARE(SplashPage::introAt(1).opacity, 1.0);
        QCOMPARE(SplashPage::introAt(1).scale, 1.0);
        double peak = 0, lastOpacity = 0;
        for (int i = 0; i <= 100; ++i) {
            const SplashPage::IntroFrame f = SplashPage::introAt(i / 100.0);
            QVERIFY(f.opacity >= 0 && f.opacity <= 1);
            QVERIFY(f.opacity >= lastOpacity - 1e-9 || f.opacity == 1.0);
            lastOpacity = f.opacity;
            if (f.scale > 1) QCOMPARE(f.opacity, 1.0);  // clamped where the curve passes 1
            peak = std::max(peak, f.scale);
        }
        // The curve rises above 1 before it settles: the column is briefly a little larger.
        QVERIFY2(peak > 1.01 && peak < 1.03, qPrintable(QString::number(peak)));
    }

    // Each frame is rendered once and kept; once all are kept, or when the
    // view goes, rlottie and its render threads are gone, and the loop plays on.
    void theAnimationLetsItsRendererGo() {
        const QString asset = SplashAnimationAsset().path;
        {
            auto view = std::make_unique<LottieView>(asset, QSize(96, 96));
            QVERIFY(view->isLoaded());
            QVERIFY(LottieView::rendererLoaded() && rlottieMapped());
            const int frames = view->frameCount();
            const int loopMs = int(1000.0 * frames / view->frameRate());
            view->show();
            QVERIFY(QTest::qWaitFor([&] { return view->framesRendered() == frames; }, loopMs * 4 + 5000));
            QVERIFY(!view->holdsRenderer());
            QVERIFY(!LottieView::rendererLoaded());
            QVERIFY(!rlottieMapped());
            // The kept frames play on, every one of them, without rendering again.
            QSet<int> seen;
            QObject::connect(view.get(), &LottieView::frameDrawn, [&](int f) { seen.insert(f); });
            QVERIFY(QTest::qWaitFor([&] { return seen.size() > frames / 2; }, loopMs * 3 + 2000));
            QCOMPARE(view->framesRendered(), frames);
            // Hidden, it draws nothing.
            view->hide();
            const int drawn = view->framesDrawn();
            QTest::qWait(200);  // checks that no frame is drawn
            QCOMPARE(view->framesDrawn(), drawn);
        }
        {
            // A view that goes before its loop is kept takes rlottie with it;
            // two views share one load of it.
            auto a = std::make_unique<LottieView>(asset, QSize(96, 96));
            auto b = std::make_unique<LottieView>(asset, QSize(48, 48));
            a->show();
            QVERIFY(QTest::qWaitFor([&] { return a->framesRendered() > 0; }, 5000));
            QVERIFY(a->framesRendered() < a->frameCount());
            a.reset();
            QVERIFY(LottieView::rendererLoaded() && rlottieMapped());
            b.reset();
            QVERIFY(!LottieView::rendererLoaded());
            QVERIFY(!rlottieMapped());
        }
    }

    void brokenAnimationShowsTheSpinner_data() {
        QTest::addColumn<QByteArray>("content");  // empty: no file at all
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("{\"v\":\"5.5.2\",\"layers\":[");
        QTest::newRow("not an animation") << QByteArray("[1,2,3]");
        QTest::newRow("no frames") << QByteArray(R"({"v":"5.5.2","fr":25,"ip":0,"op":0,"w":96,"h":96,"layers":[]})");
        QTest::newRow("no size") << QByteArray(R"({"v":"5.5.2","fr":25,"ip":0,"op":50,"w":0,"h":0,"layers":[]})");
    }
    void brokenAnimationShowsTheSpinner() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lottie_logo.json"));
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        Start start;
        start.scope.provide(std::make_shared<SplashAnimationAsset>(SplashAnimationAsset{path}));
        start.store(QStringLiteral("-"), true);
        start.run();
        SplashPage* splash = start.splash();
        QVERIFY(splash);
        QVERIFY(!splash->findChild<LottieView*>());
        QVERIFY(!LottieView::rendererLoaded());
        auto* spinner = qobject_cast<AuthSpinner*>(splash->spinner());
        QVERIFY(spinner);
        QVERIFY(spinner->isVisibleTo(splash));
        // The decision runs all the same.
        QVERIFY(QTest::qWaitFor([&] { return start.waiting(); }, 5000));
        start.timers->advance(SplashPage::waitMs);
        QCOMPARE(start.location(), QStringLiteral("/sign-in"));
    }
};

QUORVIN_TEST(TestSplashPage)
#include "test_splash_page.moc"
