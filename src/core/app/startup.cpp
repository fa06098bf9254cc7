#include "core/app/startup.h"

#include "core/session/session_cubit.h"
#include "core/storage/device_info.h"
#include "core/storage/token_store.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

namespace {
// How long quitting may wait for a sign-out's removal to reach the credential store.
constexpr int quitWaitMs = 3000;
}  // namespace

void configureApplication() {
    QApplication::setOrganizationName(QStringLiteral("Quorvin"));
    QApplication::setApplicationName(QStringLiteral("Quorvin"));
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { TokenStore::finishPending(quitWaitMs); });
}

void startUp(std::function<void()> runRoot, std::function<void()> meanwhile) {
    DeviceInfo::init();
    // The system overlay style (status bar colours) has no counterpart on the
    // desktop, so that step is left out.
    std::optional<Json> cached = TokenStore::cachedUser();
    // The store is read over D-Bus by another process; the UI thread is free
    // until it answers.
    auto pending = std::make_shared<std::function<void()>>(std::move(meanwhile));
    auto runPending = [pending] {
        if (!*pending) return;
        const std::function<void()> work = std::move(*pending);
        *pending = nullptr;
        work();
    };
    TokenStore::load([cached = std::move(cached), runRoot = std::move(runRoot), runPending] {
        runPending();
        if (cached && TokenStore::hasToken()) SessionCubit::instance().emit(AppUser::fromApi(*cached));
        if (runRoot) runRoot();
    });
    // Queued after the store's own start, so the read is under way first.
    if (*pending) QTimer::singleShot(0, qApp, runPending);
}

std::unique_ptr<QMainWindow> createMainWindow(const std::function<QWidget*(QWidget*)>& createRoot) {
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("Quorvin"));
    window->setCentralWidget(createRoot(window.get()));
    window->resize(1280, 800);
    window->show();
    return window;
}
