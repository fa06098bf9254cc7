// Measures a wrapping label without a line limit holding an assistant's
// answer of 1 MiB (and other sizes), 280 px wide in a scroll area 600 px
// high, offscreen, as the copilot panel shows it:
//   - from setting the text to its first paint;
//   - scrolling to the end: the scroll bar is set to its end every 16 ms
//     (the end moves while lines are laid out) until it has stayed for
//     half a second: the time taken, and the longest gap between the ticks
//     of a 5 ms timer meanwhile;
//   - whether the last line then shown ends with the text's last word.
// Median and worst of 5 runs after 1 warm-up. Printed, not asserted. Uses
// only what every version of the label offers, so the same source measures
// an older one too.
//
//   quorvin_long_text_bench [KiB ...]

#include "core/app/quorvin_app.h"
#include "core/storage/preference_store.h"
#include "core/theme/system_appearance.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_cubit.h"
#include "core/ui/label.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWarmups = 1;
constexpr int kRuns = 5;
const QString kLastWord = QStringLiteral("Zanzibar.");

class PaintSeen final : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted = true;
        return false;
    }
};

void spin(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QString answerOf(qsizetype bytes) {
    QString text;
    text.reserve(bytes + 256);
    for (int i = 0; text.size() < bytes; ++i)
        text += QStringLiteral("Step %1: mix the soil, water the seedlings and note how the light falls. ").arg(i) +
                (i % 12 == 11 ? QStringLiteral("\n\n") : QString());
    return text + QStringLiteral("The last word is ") + kLastWord;
}

struct Run {
    double showMs = 0, endMs = 0, stallMs = 0;
    bool lastWord = false;
};

Run measure(const QString& text) {
    QScrollArea area;
    area.setWidgetResizable(true);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget;
    auto* box = new QVBoxLayout(column);
    box->setContentsMargins(0, 0, 0, 0);
    auto* label = new ui::Label;
    box->addWidget(label);
    box->addStretch(1);
    area.setWidget(column);
    area.resize(280 + area.verticalScrollBar()->sizeHint().width(), 600);
    area.show();
    spin(50);

    Run run;
    PaintSeen seen;
    label->installEventFilter(&seen);
    QElapsedTimer clock;
    clock.start();
    label->setText(text);
    while (!seen.painted && clock.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    run.showMs = double(clock.nsecsElapsed()) / 1e6;

    QScrollBar* bar = area.verticalScrollBar();
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    QTimer scroller;
    int lastMax = -1;
    QElapsedTimer stable;
    QObject::connect(&scroller, &QTimer::timeout, [&] {
        bar->setValue(bar->maximum());
        if (bar->maximum() != lastMax) {
            lastMax = bar->maximum();
            stable.restart();
        }
    });
    clock.restart();
    sinceTick.start();
    stable.start();
    ticks.start(5);
    scroller.start(16);
    while (clock.elapsed() < 120000 && !(stable.elapsed() >= 500 && bar->value() == bar->maximum()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    longest = std::max(longest, sinceTick.nsecsElapsed());
    ticks.stop();
    scroller.stop();
    run.endMs = double(clock.nsecsElapsed() - stable.nsecsElapsed()) / 1e6;
    run.stallMs = double(longest) / 1e6;
    const QStringList lines = label->shownLines();
    run.lastWord = !lines.isEmpty() && lines.last().endsWith(kLastWord) &&
                   label->geometry().bottom() <= bar->value() + area.viewport()->height() + 1;
    return run;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "1");
    qInstallMessageHandler(quiet);
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {70, 1024};

    QTemporaryDir dir;
    QuorvinApp scope;
    QuorvinApp::setCurrent(&scope);
    scope.provide(std::make_shared<PreferenceStore>(dir.filePath(QStringLiteral("prefs.ini"))));
    scope.provide(std::make_shared<ThemeAnimation>(ThemeAnimation{0}));
    scope.provide(std::make_shared<SystemAppearance>(false));
    ThemeCubit::instance().setLightMode();
    ThemeController::instance().setAnimationsEnabled(false);

    std::printf("offscreen; a wrapping label 280 px wide in a 600 px scroll area; median (worst) of %d runs after %d warm-up\n",
                kRuns, kWarmups);
    for (int kib : sizes) {
        const QString text = answerOf(qsizetype(kib) * 1024);
        std::vector<double> show, end, stall;
        bool lastWord = true;
        for (int r = 0; r < kWarmups + kRuns; ++r) {
            const Run run = measure(text);
            if (r < kWarmups) continue;
            show.push_back(run.showMs);
            end.push_back(run.endMs);
            stall.push_back(run.stallMs);
            lastWord = lastWord && run.lastWord;
        }
        std::printf("%5d KiB: shown after %7.1f ms (%7.1f)  at its end after %8.1f ms (%8.1f)  longest stall %6.1f ms (%6.1f)  last word shown: %s\n",
                    kib, median(show), *std::max_element(show.begin(), show.end()), median(end),
                    *std::max_element(end.begin(), end.end()), median(stall), *std::max_element(stall.begin(), stall.end()),
                    lastWord ? "yes" : "no");
        std::fflush(stdout);
    }
    return 0;
}
