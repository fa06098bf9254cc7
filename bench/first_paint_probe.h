#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Watches the whole application for the first completed paint of a top-level
// widget window (its backing store painted and flushed), then prints one line
//   first_paint_ms=<since process start> vmhwm_kb=<peak RSS> <extra>
// and quits the application.
// Milliseconds since this process was started: since QUORVIN_BENCH_EXEC_AT
// (seconds since the epoch, as bash's $EPOCHREALTIME just before exec) where
// the launcher sets it, else since the start time in /proc/self/stat.
double msSinceProcessStart();

// With QUORVIN_BENCH_PHASES=1 in the environment, prints "phase <name> <ms>" to stderr.
void notePhase(const char* name);

class FirstPaintProbe : public QObject {
public:
    // With `laterName` and `later`, the line is printed (and the application
    // quits) only once a completed paint leaves later() true, the first paint's
    // figures followed by "<laterName>_ms=<that paint's time>" and
    // "<laterName>_rss_kb=<the peak RSS then>".
    explicit FirstPaintProbe(std::function<QString()> extra = {}, QString laterName = {},
                             std::function<bool()> later = {});
    ~FirstPaintProbe() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report();

    std::function<QString()> extra_;
    QString laterName_;
    std::function<bool()> later_;
    bool painted_ = false;
    bool reported_ = false;
    QString first_;  // the first paint's figures, while waiting for the later one
};
