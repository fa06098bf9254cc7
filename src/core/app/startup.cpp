#include "core/app/startup.h"

#include "core/app/quorvin_app.h"
#include "core/session/session_cubit.h"
#include "core/storage/device_info.h"
#include "core/storage/token_store.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSvgRenderer>
#include <QTimer>

#include <utility>
#include <vector>

namespace {
// How long quitting may wait for a sign-out's removal to reach the credential store.
constexpr int quitWaitMs = 3000;

// Whether a start-up is under way in this scope, and who waits for its end.
struct StartUpState {
    bool running = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting;
    static std::shared_ptr<StartUpState> createDefault() { return std::make_shared<StartUpState>(); }
};

void finishStartUp(StartUpState& state) {
    state.running = false;
    auto waiting = std::exchange(state.waiting, {});
    for (auto& [context, work] : waiting)
        if (context) work();
}

// Hands `work` to the event loop once the watched widget has painted: the
// paint and its flush to the screen finish first.
class FirstPaintWatch final : public QObject {
public:
    FirstPaintWatch(QWidget* widget, std::function<void()> work, int atMostMs)
        : QObject(widget), work_(std::move(work)) {
        widget->installEventFilter(this);
        QTimer::singleShot(atMostMs, this, [this] { fire(); });
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) QTimer::singleShot(0, this, [this] { fire(); });
        return false;
    }

private:
    void fire() {
        if (!work_) return;
        parent()->removeEventFilter(this);
        const std::function<void()> work = std::exchange(work_, nullptr);
        deleteLater();
        work();
    }

    std::function<void()> work_;
};

}  // namespace

QIcon applicationIcon() {
    QSvgRenderer svg(QStringLiteral(":/icons/quorvin.svg"));
    QIcon icon;
    if (!svg.isValid()) return icon;
    // Drawn at each size a task bar or switcher asks for, not scaled from one.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(0, 0, size, size));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void growHeapsInLargeSteps() {
#if defined(__GLIBC__)
    // A new heap (one per busy thread) starts with this much it may use at
    // once: reserved, resident only where touched.
    mallopt(M_TOP_PAD, 16 << 20);
#endif
}

void configureApplication() {
    growHeapsInLargeSteps();
    QApplication::setOrganizationName(QStringLiteral("Quorvin"));
    QApplication::setApplicationName(QStringLiteral("Quorvin"));
    // The installed desktop entry (quorvin.desktop): Wayland's app id, and
    // how a task bar matches the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvin"));
    QApplication::setWindowIcon(applicationIcon());
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { TokenStore::finishPending(quitWaitMs); });
}

void startUp(std::function<void()> runRoot) {
    QuorvinApp::current().get<StartUpState>().running = true;
    DeviceInfo::init();
    // The system overlay style (status bar colours) has no counterpart on the
    // desktop, so that step is left out.
    std::optional<Json> cached = TokenStore::cachedUser();
    // The store is read over D-Bus by another process; the UI thread is free
    // until it answers.
    TokenStore::load([cached = std::move(cached), runRoot = std::move(runRoot)] {
        if (cached && TokenStore::hasToken()) SessionCubit::instance().emit(AppUser::fromApi(*cached));
        finishStartUp(QuorvinApp::current().get<StartUpState>());
        if (runRoot) runRoot();
    });
}

void whenStartedUp(QObject* context, std::function<void()> work) {
    StartUpState& state = QuorvinApp::current().get<StartUpState>();
    if (!state.running) {
        work();
        return;
    }
    state.waiting.emplace_back(context, std::move(work));
}

void afterFirstPaint(QWidget* widget, std::function<void()> work, int atMostMs) {
    new FirstPaintWatch(widget, std::move(work), atMostMs);
}

std::unique_ptr<QMainWindow> createMainWindow(const std::function<QWidget*(QWidget*)>& createRoot) {
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("Quorvin"));
    window->setCentralWidget(createRoot(window.get()));
    window->resize(1280, 800);
    window->show();
    return window;
}
