/*
 * Sets up the shared two-step code sign-in for e-mail addresses by handing its base a filled
 * OtpSignInKind. The base page runs the flow: it trims the typed text, passes it to validEmail,
 * then calls request, and later verify with the address the code went to. Nothing here keeps
 * state.
 */
#include "features/auth/presentation/pages/email_login_page.h"

#include <QRegularExpression>

bool EmailLoginPage::validEmail(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("\\A[^@\\s]+@[^@\\s]+\\.[^@\\s]+\\z"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text).hasMatch();
}

// The named initialisers have to stay in the order in which OtpSignInKind declares its fields, or
// this does not compile.
EmailLoginPage::EmailLoginPage()
    : OtpSignInPage({
          .firstIcon = QStringLiteral("mark_email_unread"),
          .titleHighlight = QStringLiteral("email OTP"),
          .firstLine = QStringLiteral("Enter your email and we’ll send you a one-time sign-in code."),
          .fieldLabel = QStringLiteral("Email Address"),
          .fieldHint = QStringLiteral("Enter your email"),
          .fieldIcon = QStringLiteral("mail"),
          .keyboard = AuthKeyboard::email,
          .check = &EmailLoginPage::validEmail,
          .checkFailure = QStringLiteral("Please enter a valid email address."),
          .otherIcon = QStringLiteral("lock"),
          .otherLabel = QStringLiteral("Sign in with password"),
          .codeIcon = QStringLiteral("mark_email_read"),
          .codeLine = QStringLiteral("We emailed a 6-digit code to\n"),
          .backLabel = QStringLiteral("Use a different email"),
          .panelTitle = QStringLiteral("Sign in with your\n"),
          .panelHighlight = QStringLiteral("email code"),
          .panelLine = QStringLiteral("Fast, passwordless access. We email a one-time code to your registered address — no "
                                      "password to remember."),
          .panelIcon = QStringLiteral("mark_email_unread"),
          .request = [](const AuthService& a, const QString& to, QObject* c, Callback<Json> d) {
              a.requestEmailLogin(to, c, std::move(d));
          },
          .verify = [](const AuthService& a, const QString& to, const QString& code, QObject* c, Callback<AppUser> d) {
              a.verifyEmailLogin(to, code, c, std::move(d));
          },
      }) {}
