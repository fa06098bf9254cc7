/*
 * Ties the screens, the session and the main window into one running client. startClient shows a
 * plain first frame, waits for its paint, then begins start-up, warms the theme and fonts, and
 * swaps in the view made by createAppRoot. That view comes from the router of createAppRouter,
 * which joins the path table to accessRedirect and repeats the check when the session changes.
 * Order matters here: the router enters the application scope before the first go(), so the pages
 * it builds can find it there.
 */
#include "core/router/app_router.h"

#include "core/app/quorvin_app.h"
#include "core/app/startup.h"
#include "core/responsive/responsive_scaffold.h"
#include "core/router/access_rules.h"
#include "core/router/router.h"
#include "core/session/session_cubit.h"
#include "core/storage/token_store.h"
#include "core/ui/overlay_host.h"
#include "core/ui/screen_reader.h"
#include "core/widgets/quorvin_logo.h"

#include "features/admin/presentation/pages/admin_admins_page.h"
#include "features/admin/presentation/pages/admin_admob_page.h"
#include "features/admin/presentation/pages/admin_api_keys_page.h"
#include "features/admin/presentation/pages/admin_content_page.h"
#include "features/admin/presentation/pages/admin_dashboard_page.h"
#include "features/admin/presentation/pages/admin_devices_page.h"
#include "features/admin/presentation/pages/admin_integrations_page.h"
#include "features/admin/presentation/pages/admin_logs_page.h"
#include "features/admin/presentation/pages/admin_payments_page.h"
#include "features/admin/presentation/pages/admin_subscriptions_page.h"
#include "features/admin/presentation/pages/admin_usage_page.h"
#include "features/admin/presentation/pages/admin_users_page.h"
#include "features/ai_studio/presentation/pages/ai_studio_page.h"
#include "features/analytics/presentation/pages/analytics_center_page.h"
#include "features/assignments/presentation/pages/assignments_page.h"
#include "features/auth/presentation/pages/auth_success_page.h"
#include "features/auth/presentation/pages/email_login_page.h"
#include "features/auth/presentation/pages/forgot_password_page.h"
#include "features/auth/presentation/pages/phone_login_page.h"
#include "features/auth/presentation/pages/reset_password_page.h"
#include "features/auth/presentation/pages/sign_in_page.h"
#include "features/auth/presentation/pages/sign_up_page.h"
#include "features/auth/presentation/pages/verify_email_page.h"
#include "features/auth/presentation/pages/verify_phone_page.h"
#include "features/billing/presentation/pages/my_classes_page.h"
#include "features/calendar/presentation/pages/calendar_page.h"
#include "features/certificates/presentation/pages/certificates_page.h"
#include "features/classes/presentation/pages/classes_page.h"
#include "features/communication/presentation/pages/communication_center_page.h"
#include "features/curriculum/presentation/pages/curriculum_hub_page.h"
#include "features/dashboard/presentation/pages/parent_dashboard_page.h"
#include "features/dashboard/presentation/pages/school_dashboard_page.h"
#include "features/dashboard/presentation/pages/student_dashboard_page.h"
#include "features/dashboard/presentation/pages/teacher_dashboard_page.h"
#include "features/documents/presentation/pages/document_center_page.h"
#include "features/engagement/presentation/pages/rate_app_page.h"
#include "features/engagement/presentation/pages/referral_page.h"
#include "features/engagement/presentation/pages/whats_new_page.h"
#include "features/help/presentation/pages/help_support_page.h"
#include "features/lesson_planner/presentation/pages/lesson_planner_page.h"
#include "features/live_classes/presentation/pages/live_classes_page.h"
#include "features/marketplace/presentation/pages/marketplace_page.h"
#include "features/notifications/presentation/pages/notifications_page.h"
#include "features/onboarding/presentation/pages/onboarding_page.h"
#include "features/profile/presentation/pages/profile_page.h"
#include "features/resource_studio/presentation/pages/resource_studio_page.h"
#include "features/school/presentation/pages/school_erp_page.h"
#include "features/settings/presentation/pages/settings_page.h"
#include "features/splash/presentation/pages/splash_page.h"
#include "features/students/presentation/pages/students_page.h"
#include "features/subscription/presentation/pages/subscription_page.h"
#include "features/system/presentation/pages/maintenance_page.h"
#include "features/system/presentation/pages/not_found_page.h"
#include "features/system/presentation/pages/offline_page.h"
#include "features/system/presentation/pages/payment_failure_page.h"
#include "features/system/presentation/pages/payment_success_page.h"
#include "features/system/presentation/pages/session_expired_page.h"
#include "features/tests/presentation/pages/tests_quizzes_page.h"
#include "features/wallet/presentation/pages/wallet_page.h"

#include "core/theme/app_text_theme.h"
#include "core/theme/theme_controller.h"
#include "core/ui/icons.h"

#include <QFontMetricsF>
#include <QMainWindow>
#include <QWidget>

namespace {

// Turns a page type into a factory, so filling the table constructs no screen. Page must derive
// from QWidget and be constructible without arguments.
template <class Page>
PageBuilder page() {
    // Each call makes a fresh page without a parent, so whoever calls the builder has to give it
    // one or delete it.
    return [] { return static_cast<QWidget*>(new Page); };
}

}  // namespace

QString signInNotKeptMessage() {
    return QStringLiteral("Your sign-in couldn't be stored securely on this device, so you'll need to sign in again next time.");
}

// Builds a new table on each call. The paths must be spelled exactly as in access_rules.cpp,
// because the rules compare whole strings and know nothing of this table.
RouteTable appRouteTable() {
    RouteTable t;
    // These 16 paths are the 14 public routes plus the two verification routes. A new screen that
    // has to open without a sign-in needs an entry in publicRoutes() as well; with an entry only
    // here, accessRedirect treats it as protected and answers "/sign-in" for a signed-out user.
    t.standalone = {
        {QStringLiteral("/splash"), page<SplashPage>()},
        {QStringLiteral("/onboarding"), page<OnboardingPage>()},
        {QStringLiteral("/offline"), page<OfflinePage>()},
        {QStringLiteral("/maintenance"), page<MaintenancePage>()},
        {QStringLiteral("/session-expired"), page<SessionExpiredPage>()},
        {QStringLiteral("/payment-success"), page<PaymentSuccessPage>()},
        {QStringLiteral("/payment-failure"), page<PaymentFailurePage>()},
        {QStringLiteral("/sign-in"), page<SignInPage>()},
        {QStringLiteral("/sign-up"), page<SignUpPage>()},
        {QStringLiteral("/forgot-password"), page<ForgotPasswordPage>()},
        {QStringLiteral("/verify-email"), page<VerifyEmailPage>()},
        {QStringLiteral("/verify-phone"), page<VerifyPhonePage>()},
        {QStringLiteral("/phone-login"), page<PhoneLoginPage>()},
        {QStringLiteral("/email-login"), page<EmailLoginPage>()},
        {QStringLiteral("/reset-password"), page<ResetPasswordPage>()},
        {QStringLiteral("/auth-success"), page<AuthSuccessPage>()},
    };
    // None of these paths is in the public or verification lists, so accessRedirect puts each
    // through the sign-in, e-mail and phone gates. The five dashboards among them are also
    // compared with the home of the user's role.
    t.shellChildren = {
        {QStringLiteral("/teacher"), page<TeacherDashboardPage>()},
        {QStringLiteral("/student"), page<StudentDashboardPage>()},
        {QStringLiteral("/parent"), page<ParentDashboardPage>()},
        {QStringLiteral("/school"), page<SchoolDashboardPage>()},
        {QStringLiteral("/classes"), page<ClassesPage>()},
        {QStringLiteral("/ai-studio"), page<AiStudioPage>()},
        {QStringLiteral("/resource-studio"), page<ResourceStudioPage>()},
        {QStringLiteral("/curriculum"), page<CurriculumHubPage>()},
        {QStringLiteral("/my-classes"), page<MyClassesPage>()},
        {QStringLiteral("/school-erp"), page<SchoolErpPage>()},
        {QStringLiteral("/marketplace"), page<MarketplacePage>()},
        {QStringLiteral("/wallet"), page<WalletPage>()},
        {QStringLiteral("/students"), page<StudentsPage>()},
        {QStringLiteral("/assignments"), page<AssignmentsPage>()},
        {QStringLiteral("/lesson-planner"), page<LessonPlannerPage>()},
        {QStringLiteral("/calendar"), page<CalendarPage>()},
        {QStringLiteral("/live-classes"), page<LiveClassesPage>()},
        {QStringLiteral("/tests"), page<TestsQuizzesPage>()},
        {QStringLiteral("/certificates"), page<CertificatesPage>()},
        {QStringLiteral("/help"), page<HelpSupportPage>()},
        {QStringLiteral("/notifications"), page<NotificationsPage>()},
        {QStringLiteral("/referral"), page<ReferralPage>()},
        {QStringLiteral("/whats-new"), page<WhatsNewPage>()},
        {QStringLiteral("/rate"), page<RateAppPage>()},
        {QStringLiteral("/admin"), page<AdminDashboardPage>()},
        {QStringLiteral("/admin/users"), page<AdminUsersPage>()},
        {QStringLiteral("/admin/payments"), page<AdminPaymentsPage>()},
        {QStringLiteral("/admin/subscriptions"), page<AdminSubscriptionsPage>()},
        {QStringLiteral("/admin/api-keys"), page<AdminApiKeysPage>()},
        {QStringLiteral("/admin/admob"), page<AdminAdmobPage>()},
        {QStringLiteral("/admin/pages"), page<AdminContentPage>()},
        {QStringLiteral("/admin/usage"), page<AdminUsagePage>()},
        {QStringLiteral("/admin/logs"), page<AdminLogsPage>()},
        {QStringLiteral("/admin/admins"), page<AdminAdminsPage>()},
        {QStringLiteral("/admin/integrations"), page<AdminIntegrationsPage>()},
        {QStringLiteral("/admin/devices"), page<AdminDevicesPage>()},
        {QStringLiteral("/documents"), page<DocumentCenterPage>()},
        {QStringLiteral("/communication"), page<CommunicationCenterPage>()},
        {QStringLiteral("/analytics"), page<AnalyticsCenterPage>()},
        {QStringLiteral("/settings"), page<SettingsPage>()},
        {QStringLiteral("/subscription"), page<SubscriptionPage>()},
        {QStringLiteral("/profile"), page<ProfilePage>()},
    };
    // The scaffold is built around a navigator widget it receives, so the sidebar, header and bars
    // belong to the shell and not to the single pages.
    t.shell = [](QWidget* navigator) { return static_cast<QWidget*>(new ResponsiveScaffold(navigator)); };
    // An unlisted path such as "/nope" counts as protected in accessRedirect: a signed-out user
    // gets "/sign-in" as the answer, while a fully verified one gets no redirect and is left with
    // this page.
    t.errorPage = page<NotFoundPage>();
    return t;
}

// The session's signal is connected with the router as receiver through a plain pointer. Qt drops
// the connection when the router is destroyed, and the connection does not keep the router alive.
std::shared_ptr<Router> createAppRouter() {
    auto router = std::make_shared<Router>(appRouteTable(), [](const QString& path) {
        // The session state is read on every call and not captured once, so a refresh after a
        // sign-in or sign-out judges the path by the new user.
        return accessRedirect(path, SessionCubit::instance().state());
    });
    // Every published session state runs the rules again for the shown location.
    QObject::connect(&SessionCubit::instance(), &CubitBase::changed, router.get(), &Router::refresh);
    return router;
}

void prepareAppRoot() {
    // The theme registers the text fonts (the font database is set up on the way).
    ThemeController::instance();
    // The splash's weights and its logo's icon set: each font file is opened once.
    for (int weight : {500, 800}) QFontMetricsF(QuorvinTextTheme::font(weight, 15, 1).font()).height();
    // Asking for the height makes Qt load the font behind the request, which creating a QFont
    // alone would put off until first use. The measured value itself is not needed.
    QFontMetricsF(ui::iconFont(ui::IconSet::Rounded, 24)).height();
}

// Expects the theme and fonts to be warm already, which startClient sees to by calling
// prepareAppRoot first. The view is returned without being installed; the caller puts it into the
// window.
QWidget* createAppRoot(QWidget* window) {
    // The logo's mark flies between the splash, onboarding and sign-in.
    NavigatorView::setHeroFinder(&QuorvinLogo::heroFlight);
    // This local share of the router ends when the function returns, so it cannot be relied on to
    // keep the router alive afterwards; the scope is given the router on the next line.
    std::shared_ptr<Router> router = createAppRouter();
    QuorvinApp::current().provide<Router>(router);
    QWidget* view = router->createView(window);
    // Said once, over whatever screen the user has reached by then.
    TokenStore::whenNotKept(view, [view] {
        ui::SnackOptions options;
        options.durationMs = 8000;
        // The host is looked up when the message is due, because at registration the view is not
        // yet the window's central widget. If no host is found, the message is dropped silently.
        // It is set to stay for 8000 ms, that is 8 seconds.
        if (ui::OverlayHost* host = ui::OverlayHost::of(view)) host->showSnack(signInNotKeptMessage(), options);
    });
    // Comes last, when the scope, the view and the snack hook are in place. "/splash" is the one
    // path accessRedirect lets through before looking at the user, so it can open while the
    // session is still being restored.
    router->go(QStringLiteral("/splash"));
    return view;
}

// Returns the window to the caller as its owner while the rest of the start is still pending. The
// pending step holds only a plain pointer to the window, so the caller must keep the window alive
// and run the event loop for the root to appear.
std::unique_ptr<QMainWindow> startClient(std::function<void(const char*)> phase,
                                         std::function<void(QMainWindow*)> rootShown) {
    // Wraps the optional callback, since calling an empty std::function throws. The copy of phase
    // inside it stays valid after startClient has returned, when the later steps report.
    auto note = [phase](const char* name) {
        if (phase) phase(name);
    };
    // Before the first window: its widgets' first events already pass the guard.
    ui::installAccessibility();
    // The factory ignores the parent it is offered and supplies only the splash's first frame, so
    // nothing here needs the theme, the fonts or the router, none of which has been set up yet.
    std::unique_ptr<QMainWindow> window = createMainWindow([](QWidget*) { return SplashPage::createFirstFrame(); });
    note("window shown");
    QMainWindow* w = window.get();
    // Everything slow sits in this callback so that it cannot delay the first frame. The callbacks
    // are captured by value because the locals of startClient are gone by the time it runs.
    afterFirstPaint(w->centralWidget(), [w, note, rootShown] {
        // The credential store is read on a thread of its own meanwhile.
        startUp();
        note("start-up begun");
        prepareAppRoot();
        note("prepared");
        // createAppRoot finishes before the swap, so the first frame stays in place until
        // "/splash" has been requested. QMainWindow takes ownership of the new widget and deletes
        // the old one later through the event loop, so the frame whose paint led here is not
        // destroyed in the middle of this callback.
        w->setCentralWidget(createAppRoot(w));
        note("root shown");
        // Runs after the swap, so the receiver already finds the new root as the window's central
        // widget.
        if (rootShown) rootShown(w);
    });
    return window;
}
