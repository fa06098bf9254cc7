#pragma once

#include "core/services/auth_service.h"
#include "features/auth/presentation/pages/auth_page.h"
#include "features/auth/presentation/widgets/auth_widgets.h"

#include <functional>
#include <optional>

class AuthErrorBanner;
class AuthField;
class AuthGradientButton;
class OtpCountdown;
class OtpInput;

// What tells the e-mail and the phone code sign-in apart.
struct OtpSignInKind {
    QString firstIcon;
    QString titleHighlight;  // after "Sign in with "
    QString firstLine;
    QString fieldLabel, fieldHint, fieldIcon;
    AuthKeyboard keyboard = AuthKeyboard::text;
    std::function<bool(const QString&)> check;
    QString checkFailure;
    QString otherIcon, otherLabel;
    QString codeIcon;
    QString codeLine;  // followed by the address
    QString backLabel;
    QString panelTitle, panelHighlight, panelLine, panelIcon;
    std::function<void(const AuthService&, const QString& to, QObject*, Callback<Json>)> request;
    std::function<void(const AuthService&, const QString& to, const QString& code, QObject*, Callback<AppUser>)> verify;
};

// The two steps of a code sign-in: the address (or number) to send a code
// to, then the code, with the countdown, a resend and the way back.
class OtpSignInPage : public AuthAdaptivePage {
    Q_OBJECT
public:
    explicit OtpSignInPage(OtpSignInKind kind);

    const OtpCountdown& countdown() const { return *countdown_; }

private:
    struct State {
        bool codeSent = false;
        bool loading = false;
        std::optional<QString> error;
        QString code;  // the last complete code the input reported
        QString sentTo;
    };

    QWidget* buildLayout(bool wide) override;
    void apply() override;
    QWidget* card();
    void requestCode();
    void resend();
    void verify();
    void back();
    void newCodeInput();

    OtpSignInKind kind_;
    State state_;
    AuthService auth_;
    OtpCountdown* countdown_;
    AuthField* input_;
    AuthErrorBanner* banner_;
    QWidget* bannerSlot_;
    AuthGradientButton* send_;
    AuthGradientButton* verify_;
    OtpInput* otp_ = nullptr;
    RunsText* codeLine_;
    RunsText* clock_;
};

// "Code expires in  " and the countdown, the time bold in primary blue.
RunsText* countdownText();
void setCountdownText(RunsText* text, const QString& time);
