#pragma once

#include "core/services/auth_service.h"
#include "features/auth/presentation/pages/auth_page.h"

#include <optional>

class AuthErrorBanner;
class AuthField;
class AuthGradientButton;
class OtpCountdown;
class OtpInput;
class RunsText;

// "/verify-phone": a user without a number first adds one (the entry step);
// with a number a code is asked for on opening. The verified user goes home.
class VerifyPhonePage : public AuthAdaptivePage {
    Q_OBJECT
public:
    VerifyPhonePage();

    // The number with all but its last three characters shown as "•" (a
    // trimmed text shorter than 4 characters is shown as it is).
    static QString maskedPhone(const QString& phone);

    bool entry() const { return state_.entry; }
    QString phone() const { return state_.phone; }
    const OtpCountdown& countdown() const { return *countdown_; }

private:
    struct State {
        QString phone;
        bool entry = false;
        bool loading = false;
        std::optional<QString> error;
        QString code;
    };

    QWidget* buildLayout(bool wide) override;
    void apply() override;
    QWidget* entryCard();
    QWidget* codeCard(bool mobile);
    void submitPhone();
    void verify();
    void resend();

    State state_;
    AuthService auth_;
    OtpCountdown* countdown_;
    AuthField* phoneField_;
    AuthGradientButton* send_;
    OtpInput* otp_;
    RunsText* clock_;
    AuthErrorBanner* banner_;
    QWidget* bannerSlot_;
    AuthGradientButton* verify_;
};
