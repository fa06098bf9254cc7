#pragma once

#include "features/auth/presentation/pages/otp_sign_in_page.h"

// "/phone-login": sign-in with a code sent by SMS.
class PhoneLoginPage : public OtpSignInPage {
    Q_OBJECT
public:
    PhoneLoginPage();
};
