#include "first_paint_probe.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>

#include <unistd.h>

double msSinceProcessStart() {
    // The launcher's clock reading just before exec, to the microsecond (bash's
    // $EPOCHREALTIME); the kernel's start time below is only known to a tick.
    static const double execAt = qEnvironmentVariable("QUORVIN_BENCH_EXEC_AT").toDouble();
    if (execAt > 0) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return (now.tv_sec - execAt) * 1000.0 + now.tv_nsec / 1e6;
    }
    // The start time in /proc/self/stat is counted in clock ticks since boot,
    // so compare it with the boot-time clock.
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // starttime is field 22 of the whole line, so index 19 after "pid (comm)".
    if (fields.size() < 20) return -1;
    const double startTicks = fields.at(19).toDouble();
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

void notePhase(const char* name) {
    static const bool on = qEnvironmentVariable("QUORVIN_BENCH_PHASES") == QLatin1String("1");
    if (on) std::fprintf(stderr, "phase %s %.1f\n", name, msSinceProcessStart());
}

namespace {

long peakRssKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

}  // namespace

FirstPaintProbe::FirstPaintProbe(std::function<QString()> extra, QString laterName, std::function<bool()> later)
    : extra_(std::move(extra)), laterName_(std::move(laterName)), later_(std::move(later)) {
    qApp->installEventFilter(this);
}

FirstPaintProbe::~FirstPaintProbe() { qApp->removeEventFilter(this); }

bool FirstPaintProbe::eventFilter(QObject* watched, QEvent* event) {
    if (reported_) return false;
    // Any widget of the window: opaque children may cover the top-level widget.
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
        painted_ = true;
        return false;
    }
    // A widget window paints and flushes its backing store while it handles an
    // expose or update request: handle it here, so "done" means on screen.
    // Repaints after the first come as update requests to the top-level widget.
    const bool window = watched->isWindowType() &&
                        (event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest);
    const bool topLevel = watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
                          event->type() == QEvent::UpdateRequest;
    if (window || topLevel) {
        watched->event(event);
        if (painted_) report();
        return true;
    }
    return false;
}

void FirstPaintProbe::report() {
    const double ms = msSinceProcessStart();
    if (first_.isEmpty()) {
        const long kb = peakRssKb();
        first_ = QStringLiteral("first_paint_ms=%1 vmhwm_kb=%2").arg(ms, 0, 'f', 1).arg(kb);
    }
    QString line = first_;
    if (later_) {
        if (!later_()) return;  // painted again later, on the next update
        line += QStringLiteral(" %1_ms=%2 %1_rss_kb=%3").arg(laterName_).arg(ms, 0, 'f', 1).arg(peakRssKb());
    }
    reported_ = true;
    const QString more = extra_ ? extra_() : QString();
    std::printf("%s %s\n", qPrintable(line), qPrintable(more));
    std::fflush(stdout);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}
