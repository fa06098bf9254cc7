// Measures how the UI thread fares while the document centre's text
// recognition reads, encodes and sends a picture of 4, 10 and 40 MiB (above
// the client's bound: then its refusal), offscreen, against the loopback test
// backend run in a child process (so its work and memory are not counted):
//   - the longest gap between the ticks of a 5 ms timer, from the tap on
//     "Choose image" until the dialog shows the answer;
//   - the peak resident memory added over that time (VmHWM after clearing it,
//     less VmRSS before);
//   - the time from the tap to the answer.
// The files are written beforehand (in the page cache). Median and worst of
// 7 runs after 2 warm-ups per size. Printed, not asserted.
//
//   quorvin_ui_responsiveness_bench [MiB ...]   (other sizes)

#include "bench_support.h"
#include "core/app/quorvin_app.h"
#include "core/network/api_client.h"
#include "core/services/media_service.h"
#include "core/storage/preference_store.h"
#include "core/theme/system_appearance.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_cubit.h"
#include "core/ui/tappable.h"
#include "features/dashboard/presentation/widgets/dash_tools.h"
#include "features/documents/presentation/pages/document_center_page.h"
#include "features/documents/presentation/widgets/image_picker.h"
#include "support/test_backend.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using quorvin::test::Reply;
using quorvin::test::TestBackend;

namespace {

constexpr int kWarmups = 2;
constexpr int kRuns = 7;

// The backend: answers every recognition with a short text.
[[noreturn]] void serve(int portPipe) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    int argc = 1;
    char name[] = "backend";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    TestBackend backend;
    backend.reply("POST", "/documents/ocr", Reply::json({{"text", "Recognised text"}}));
    bench::serveOn(app, backend, portPipe);
}


class FilePicker final : public ImagePicker {
public:
    void pickImage(QWidget* parent, std::function<void(std::optional<PickedImage>)> done) override {
        QTimer::singleShot(0, parent, [done, file = next] { done(file); });
    }
    PickedImage next;
};

template <class T>
T* named(QWidget* root, const QString& name) {
    for (T* w : root->window()->findChildren<T*>()) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (a && a->text(QAccessible::Name) == name && w->isVisible()) return w;
    }
    return nullptr;
}

void waitUntil(const std::function<bool()>& done, int ms = 60000) { bench::waitUntil(done, ms); }


struct Run {
    double stallMs = 0, totalMs = 0, addedMiB = 0;
    bool answered = false;
    QString outcome;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One tap on the dialog's button, until the answer or the error shows.
Run recognise(QWidget& window) {
    auto* button = window.findChild<DashWideButton*>();
    Run run;
    if (!button) return run;
    const bench::PeakMemory memory;

    QElapsedTimer sinceTick, total;
    qint64 longest = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&] { longest = std::max(longest, sinceTick.nsecsElapsed()); sinceTick.restart(); });
    total.start();
    sinceTick.start();
    ticks.start(5);
    button->activate();
    waitUntil([&] { return button->isHeld(); }, 5000);
    waitUntil([&] { return !button->isHeld(); });
    longest = std::max(longest, sinceTick.nsecsElapsed());
    ticks.stop();
    run.totalMs = double(total.nsecsElapsed()) / 1e6;
    run.stallMs = double(longest) / 1e6;
    run.addedMiB = memory.addedMiB();
    run.answered = !button->isHeld();
    auto* error = window.findChild<DashErrorBox*>();
    run.outcome = error && error->isVisible() ? error->text() : QStringLiteral("text shown");
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    const bench::ForkedBackend backend(serve, "quorvin_ui_responsiveness_bench");
    if (!backend.port()) return 1;
    const quint16 port = backend.port();

    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "1");
    qInstallMessageHandler(bench::quiet);
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {4, 10, 40};

    QTemporaryDir dir;
    QuorvinApp scope;
    QuorvinApp::setCurrent(&scope);
    scope.provide(std::make_shared<PreferenceStore>(dir.filePath(QStringLiteral("prefs.ini"))));
    scope.provide(std::make_shared<ThemeAnimation>(ThemeAnimation{0}));
    scope.provide(std::make_shared<SystemAppearance>(false));
    scope.provide(std::make_shared<ApiClient>(QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(port))));
    auto picker = std::make_shared<FilePicker>();
    scope.provide<ImagePicker>(picker);
    ThemeCubit::instance().setLightMode();
    ThemeController::instance().setAnimationsEnabled(false);

    QWidget window;
    auto* box = new QVBoxLayout(&window);
    box->setContentsMargins(0, 0, 0, 0);
    auto* page = new DocumentCenterPage;
    box->addWidget(page);
    window.resize(1200, 900);
    window.show();
    waitUntil([] { return false; }, 300);
    auto* tile = named<ui::Tappable>(page, QStringLiteral("OCR"));
    if (!tile) {
        std::fprintf(stderr, "quorvin_ui_responsiveness_bench: no OCR tool\n");
        return 1;
    }
    tile->activate();
    waitUntil([&] { return window.findChild<DashWideButton*>() != nullptr; }, 3000);
    waitUntil([] { return false; }, 300);

    std::printf("offscreen; picture bound %lld MiB; median (worst) of %d runs after %d warm-ups\n",
                MediaService::maxOcrPictureBytes >> 20, kRuns, kWarmups);
    for (int mib : sizes) {
        const QString path = dir.filePath(QStringLiteral("picture-%1.jpg").arg(mib));
        {
            QByteArray bytes(qsizetype(mib) << 20, Qt::Uninitialized);
            QRandomGenerator(uint(mib)).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return 1;
        }
        picker->next = PickedImage{QFileInfo(path).fileName(), path};
        std::vector<double> stalls, totals, added;
        QString outcome;
        for (int r = 0; r < kWarmups + kRuns; ++r) {
            const Run run = recognise(window);
            if (!run.answered) {
                std::fprintf(stderr, "no answer for %d MiB\n", mib);
                return 1;
            }
            outcome = run.outcome;
            if (r < kWarmups) continue;
            stalls.push_back(run.stallMs);
            totals.push_back(run.totalMs);
            added.push_back(run.addedMiB);
            waitUntil([] { return false; }, 100);
        }
        std::printf("%3d MiB: longest stall %6.1f ms (%6.1f)  peak RSS added %6.1f MiB (%6.1f)  tap to answer %7.1f ms (%7.1f)  [%s]\n",
                    mib, median(stalls), *std::max_element(stalls.begin(), stalls.end()), median(added),
                    *std::max_element(added.begin(), added.end()), median(totals),
                    *std::max_element(totals.begin(), totals.end()), qPrintable(outcome));
        std::fflush(stdout);
        QFile::remove(path);
    }
    return 0;
}
