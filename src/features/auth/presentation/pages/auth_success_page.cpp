/*
 * Fills the shared compact scaffold with fixed texts and one button whose tap navigates to the
 * sign-in route; the page keeps no state and sends no request of its own.
 */
#include "features/auth/presentation/pages/auth_success_page.h"

#include "core/ui/palette.h"
#include "features/auth/presentation/widgets/auth_style.h"

AuthSuccessPage::AuthSuccessPage()
    : CompactAuthScaffold(
          QStringLiteral("check_circle"), palette::green, QStringLiteral("All set!"),
          QStringLiteral("Your password has been reset successfully. You can now sign in with your new password."),
          {new AuthGradientButton(QStringLiteral("Continue to Sign In"),
                                  [] { authkit::goTo(QStringLiteral("/sign-in")); }, false, true)},
          false) {}
