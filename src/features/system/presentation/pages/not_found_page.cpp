/*
 * Gives StatusScaffold the error text and two ways out, the dashboard first and then sign-in; both
 * are offered whether or not anyone is signed in.
 */
#include "features/system/presentation/pages/not_found_page.h"

#include "core/ui/palette.h"

NotFoundPage::NotFoundPage()
    : StatusScaffold(QStringLiteral("travel_explore"), palette::red, QStringLiteral("Page not found"),
                     QStringLiteral("The page you're looking for doesn't exist or may have been moved. Let's get you back on track."),
                     QStringLiteral("Back to Dashboard"), goTo(QStringLiteral("/teacher")),
                     QStringLiteral("Go to Sign In"), goTo(QStringLiteral("/sign-in"))) {}
