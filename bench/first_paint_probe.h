#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Watches the whole application for the first completed paint of a top-level
// widget window (its backing store painted and flushed), then prints one line
//   first_paint_ms=<since process start, from /proc/self/stat> vmhwm_kb=<peak RSS> <extra>
// and quits the application.
// Milliseconds since this process started (from /proc/self/stat).
double msSinceProcessStart();

// With QUORVIN_BENCH_PHASES=1 in the environment, prints "phase <name> <ms>" to stderr.
void notePhase(const char* name);

class FirstPaintProbe : public QObject {
public:
    explicit FirstPaintProbe(std::function<QString()> extra = {});
    ~FirstPaintProbe() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report();

    std::function<QString()> extra_;
    bool painted_ = false;
    bool reported_ = false;
};
