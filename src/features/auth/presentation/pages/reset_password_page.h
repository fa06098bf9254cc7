#pragma once

#include "core/services/auth_service.h"
#include "features/auth/presentation/widgets/auth_widgets.h"

#include <optional>

class AuthErrorBanner;
class AuthField;
class AuthGradientButton;
class OtpInput;

// "/reset-password": the code e-mailed to the address handed over (the
// route's extra, a QString) and the new password twice, with a strength meter.
class ResetPasswordPage : public CompactAuthScaffold {
    Q_OBJECT
public:
    ResetPasswordPage();

    // 0 to 3: a point for 8 characters or more, one for an upper- and a
    // lower-case letter (A-Z, a-z), one for a digit and one of the special
    // characters !@#$%^&*(),.?":{}|<>.
    static int passwordStrength(const QString& password);
    std::optional<QString> email() const { return state_.email; }

private:
    class StrengthMeter;

    struct State {
        bool obscurePassword = true;
        bool obscureConfirm = true;
        bool loading = false;
        std::optional<QString> error;
        QString code;
        std::optional<QString> email;
    };

    void apply();
    void submit();

    State state_;
    AuthService auth_;
    OtpInput* otp_ = nullptr;
    AuthField* password_;
    StrengthMeter* meter_;
    AuthField* confirm_;
    AuthErrorBanner* banner_;
    QWidget* bannerSlot_;
    AuthGradientButton* submit_;
};
