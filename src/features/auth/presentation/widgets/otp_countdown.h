#pragma once

#include <QObject>
#include <QString>

class AppTimer;

// The countdown of the code sign-in and verification screens: 299 seconds
// from the moment a code is requested, one tick a second from the scope's
// Timers. At 0 it stops on the next tick and nothing else happens; start()
// begins again at 299 whether or not it runs.
class OtpCountdown : public QObject {
    Q_OBJECT
public:
    static constexpr int fullSeconds = 299;

    explicit OtpCountdown(QObject* parent);

    // Cancels a running count and starts again at 299.
    void start();
    bool running() const;
    // "04:59" for 299, "01:05" for 65, "00:00" for 0.
    QString text() const { return format(left_); }
    static QString format(int seconds);

Q_SIGNALS:
    // After start() and after every tick that lowered the count.
    void changed();

private:
    void tick();

    AppTimer* timer_ = nullptr;
    int left_ = fullSeconds;
};
