// The client's own start-up (the same sequence as src/main.cpp), reporting at
// its first paint. With --seed it only stores a session to be restored by the
// runs that follow, and exits.
#include "first_paint_probe.h"

#include "core/app/startup.h"
#include "core/router/app_router.h"
#include "core/session/session_cubit.h"
#include "core/storage/credential_store.h"
#include "core/storage/token_store.h"
#include "features/splash/presentation/widgets/lottie_view.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    notePhase("main");
    QApplication app(argc, argv);
    notePhase("application");
    configureApplication();

    if (argc > 1 && std::strcmp(argv[1], "--seed") == 0) {
        const Json user = Json::parse(
            "{\"id\":1,\"role\":\"teacher\",\"name\":\"Bench Teacher\",\"email\":\"bench@example.com\","
            "\"email_verified\":true,\"phone_verified\":true}");
        int rc = 1;
        TokenStore::save(QStringLiteral("bench-session"), user, &app, [&rc](Result<Unit> r) {
            rc = r.ok() ? 0 : 1;
            if (!r.ok()) std::fprintf(stderr, "seed: %s\n", qPrintable(r.storeError()->what));
            QCoreApplication::quit();
        });
        app.exec();
        return rc;
    }

    // Reported at the first completed paint that shows a frame of the splash
    // animation (the splash fades in, so that is a paint or two after the first).
    bool rooted = false;
    LottieView* animation = nullptr;
    FirstPaintProbe probe(
        [] {
            return QStringLiteral("session_restored=%1 store=\"%2\"")
                .arg(SessionCubit::instance().state().isAuthenticated() ? 1 : 0)
                .arg(CredentialStore::instance().name());
        },
        QStringLiteral("first_animation_frame"),
        [&rooted, &animation] { return rooted && (!animation || animation->framesDrawn() > 0); });
    const std::unique_ptr<QMainWindow> window = startClient(notePhase, [&rooted, &animation](QMainWindow* w) {
        rooted = true;
        animation = w->findChild<LottieView*>();
        whenStartedUp(w, [] { notePhase("session restored"); });
    });
    return app.exec();
}
