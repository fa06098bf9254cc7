#pragma once

#include <QString>
#include <QWidget>

// The referral screen at "/referral": the invite card with a fixed sample
// code, three sample figures and the three steps. "Copy" and "Share" show
// a snack bar only: nothing reaches the clipboard or a share dialog.
class ReferralPage : public QWidget {
    Q_OBJECT
public:
    static const QString referralCode;

    explicit ReferralPage(QWidget* parent = nullptr);
};
