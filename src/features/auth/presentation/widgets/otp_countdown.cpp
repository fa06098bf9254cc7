/*
 * Counts seconds down on a timer created at the first start and reused by later ones, signalling
 * each new value so that a view can read the text again.
 */
#include "features/auth/presentation/widgets/otp_countdown.h"

#include "core/app/quorvin_app.h"

OtpCountdown::OtpCountdown(QObject* parent) : QObject(parent) {}

void OtpCountdown::start() {
    if (!timer_) {
        timer_ = QuorvinApp::current().get<Timers>().create(this);
        connect(timer_, &AppTimer::timeout, this, &OtpCountdown::tick);
    }
    timer_->stop();
    left_ = fullSeconds;
    Q_EMIT changed();
    timer_->start(1000, true);
}

bool OtpCountdown::running() const { return timer_ && timer_->isActive(); }

void OtpCountdown::tick() {
    if (left_ == 0) {
        timer_->stop();
        return;
    }
    --left_;
    Q_EMIT changed();
}

QString OtpCountdown::format(int seconds) {
    seconds = std::max(0, seconds);
    // The leading zero is literal, so the minutes have two digits up to 599 seconds.
    return QStringLiteral("0%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
