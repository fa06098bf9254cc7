#pragma once

#include "features/auth/presentation/widgets/auth_widgets.h"

// "All set!": the password was reset; the one button goes to "/sign-in".
class AuthSuccessPage : public CompactAuthScaffold {
    Q_OBJECT
public:
    AuthSuccessPage();
};
