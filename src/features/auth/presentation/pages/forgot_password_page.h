#pragma once

#include "core/services/auth_service.h"
#include "features/auth/presentation/pages/auth_page.h"

#include <optional>

class AuthErrorBanner;
class AuthField;
class AuthGradientButton;

// "/forgot-password": asks for a reset code for an address and goes on to
// "/reset-password" with it, whatever the server answers.
class ForgotPasswordPage : public AuthAdaptivePage {
    Q_OBJECT
public:
    ForgotPasswordPage();

private:
    struct State {
        bool loading = false;
        std::optional<QString> error;
    };

    QWidget* buildLayout(bool wide) override;
    void apply() override;
    QWidget* card(bool mobile);
    void submit();

    State state_;
    AuthService auth_;
    AuthField* email_;
    AuthErrorBanner* banner_;
    QWidget* bannerSlot_;
    AuthGradientButton* submit_;
};
