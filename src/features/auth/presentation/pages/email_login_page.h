#pragma once

#include "features/auth/presentation/pages/otp_sign_in_page.h"

// "/email-login": sign-in with a code sent by e-mail.
class EmailLoginPage : public OtpSignInPage {
    Q_OBJECT
public:
    EmailLoginPage();
    // The whole text is an address: no "@" or blank in its parts, a dot after the "@".
    static bool validEmail(const QString& text);
};
