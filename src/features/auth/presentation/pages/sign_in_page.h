/*
 * Declares a page that keeps its changing values in one State and its long-lived widgets in
 * members; apply() carries the first over to the second.
 */
#pragma once

#include "core/services/auth_service.h"
#include "features/auth/presentation/pages/auth_page.h"

#include <optional>

class AppCheckbox;
class AuthErrorBanner;
class AuthField;
class AuthGradientButton;
class AuthLineEdit;
class GoogleSignInBlock;

// "/sign-in": e-mail and password, and the ways to the other sign-ins,
// password recovery and registration.
class SignInPage : public AuthAdaptivePage {
    Q_OBJECT
public:
    SignInPage();

private:
    class PasswordField;

    struct State {
        bool obscure = true;
        bool remember = false;
        bool loading = false;
        std::optional<QString> error;
    };

    QWidget* buildLayout(bool wide) override;
    void apply() override;
    void submit();
    QWidget* form(bool wide);

    State state_;
    AuthService auth_;
    AuthField* email_;
    PasswordField* password_;
    AppCheckbox* remember_;
    AuthErrorBanner* banner_;
    QWidget* bannerSlot_;
    AuthGradientButton* submit_;
    // Built around google_ in the constructor; form() places it above the e-mail input when wide
    // and below the phone and e-mail buttons when narrow.
    QWidget* social_;
    GoogleSignInBlock* google_;
};
