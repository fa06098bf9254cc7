#pragma once

#include "core/services/auth_service.h"
#include "core/session/onboarding_data.h"
#include "features/auth/presentation/pages/auth_page.h"

#include <any>
#include <optional>

class AppCheckbox;
class AuthErrorBanner;
class AuthField;
class AuthGradientButton;
class GoogleSignInBlock;

// "/sign-up": creates an account with the role and the answers that
// onboarding handed over (the route's extra), or as a teacher without them.
class SignUpPage : public AuthAdaptivePage {
    Q_OBJECT
public:
    SignUpPage();

    // The role the account is registered with, and the onboarding answers taken.
    UserRole role() const { return state_.role; }
    const std::optional<OnboardingData>& onboarding() const { return state_.onboarding; }

private:
    struct State {
        bool obscurePassword = true;
        bool obscureConfirm = true;
        bool agreed = false;
        bool loading = false;
        std::optional<QString> error;
        UserRole role = UserRole::teacher;
        std::optional<OnboardingData> onboarding;
    };

    QWidget* buildLayout(bool wide) override;
    void apply() override;
    // Only the first onboarding answers are ever taken.
    void take(const std::any& extra);
    void takeRouteExtra();
    void showEvent(QShowEvent* e) override;
    void submit();
    QWidget* form(bool wide);

    State state_;
    AuthService auth_;
    AuthField* name_;
    AuthField* email_;
    AuthField* phone_;
    AuthField* password_;
    AuthField* confirm_;
    AppCheckbox* agree_;
    AuthErrorBanner* banner_;
    QWidget* bannerSlot_;
    AuthGradientButton* submit_;
    GoogleSignInBlock* google_;
    QWidget* social_;
};
