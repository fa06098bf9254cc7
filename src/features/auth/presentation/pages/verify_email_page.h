#pragma once

#include "core/services/auth_service.h"
#include "features/auth/presentation/pages/auth_page.h"

#include <optional>

class AuthErrorBanner;
class AuthGradientButton;
class OtpCountdown;
class OtpInput;
class RunsText;

// "/verify-email": asks for a code to the signed-in user's address when it
// opens, verifies the six digits and moves on to the phone check or home.
class VerifyEmailPage : public AuthAdaptivePage {
    Q_OBJECT
public:
    VerifyEmailPage();

    const OtpCountdown& countdown() const { return *countdown_; }

private:
    struct State {
        QString email;  // shown, never sent
        QString code;
        bool loading = false;
        std::optional<QString> error;
    };

    QWidget* buildLayout(bool wide) override;
    void apply() override;
    void showEvent(QShowEvent* e) override;
    QWidget* card(bool mobile);
    void verify();
    void resend();

    State state_;
    AuthService auth_;
    OtpCountdown* countdown_;
    OtpInput* otp_;
    RunsText* clock_;
    AuthErrorBanner* banner_;
    QWidget* bannerSlot_;
    AuthGradientButton* verify_;
    bool arrived_ = false;
};
