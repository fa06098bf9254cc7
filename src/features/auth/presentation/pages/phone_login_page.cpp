/*
 * Sets up the shared code sign-in for phone numbers by handing its base the texts, icons,
 * keyboard, input check and the service calls that send and verify the code. The base page keeps
 * the state and decides when each of them runs.
 */
#include "features/auth/presentation/pages/phone_login_page.h"

// The check counts digits and wants at least nine: "0241234567" has ten and passes, "024 123 45"
// has eight and fails. Blanks and signs are not counted, nor are they removed, so the service gets
// the number as typed, trimmed at the ends.
PhoneLoginPage::PhoneLoginPage()
    : OtpSignInPage({
          .firstIcon = QStringLiteral("smartphone"),
          .titleHighlight = QStringLiteral("phone"),
          .firstLine = QStringLiteral("Enter your registered phone number and we’ll text you a one-time code."),
          .fieldLabel = QStringLiteral("Phone Number"),
          .fieldHint = QStringLiteral("e.g. 0241234567"),
          .fieldIcon = QStringLiteral("phone"),
          .keyboard = AuthKeyboard::phone,
          .check = [](const QString& text) { return authpage::digitCount(text) >= 9; },
          .checkFailure = QStringLiteral("Please enter a valid phone number."),
          .otherIcon = QStringLiteral("mail"),
          .otherLabel = QStringLiteral("Sign in with email instead"),
          .codeIcon = QStringLiteral("sms"),
          .codeLine = QStringLiteral("We sent a 6-digit code by SMS to\n"),
          .backLabel = QStringLiteral("Use a different number"),
          .panelTitle = QStringLiteral("Sign in with your\n"),
          .panelHighlight = QStringLiteral("phone number"),
          .panelLine = QStringLiteral("Fast, passwordless access. We text a one-time code to your verified number — no "
                                      "password to remember."),
          .panelIcon = QStringLiteral("smartphone"),
          .request = [](const AuthService& a, const QString& to, QObject* c, Callback<Json> d) {
              a.requestPhoneLogin(to, c, std::move(d));
          },
          .verify = [](const AuthService& a, const QString& to, const QString& code, QObject* c, Callback<AppUser> d) {
              a.verifyPhoneLogin(to, code, c, std::move(d));
          },
      }) {}
