/*
 * Collects an e-mail address, asks the service for a reset code and hands the address to the next
 * route through the router. Submitting changes state_ and calls apply(), which copies that state
 * into the kept banner and button. card() builds the form for both layouts around the same kept
 * controls, so the typed text outlasts a rebuild.
 */
#include "features/auth/presentation/pages/forgot_password_page.h"

#include "core/app/quorvin_app.h"
#include "core/router/router.h"
#include "core/ui/label.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "features/auth/presentation/widgets/brand_panels.h"

#include <QVBoxLayout>

using namespace authpage;

ForgotPasswordPage::ForgotPasswordPage() : AuthAdaptivePage(true, true) {
    email_ = keep(new AuthField(QStringLiteral("Email Address"), QStringLiteral("Enter your email address"),
                                QStringLiteral("mail"), {.keyboardType = AuthKeyboard::email}));
    // Enter in the field takes the same path as the button, so submit() has to guard against
    // repeats itself.
    connect(email_->input(), &QLineEdit::returnPressed, this, &ForgotPasswordPage::submit);
    banner_ = new AuthErrorBanner(QString());
    bannerSlot_ = keep(bannerSlot(banner_, 18));
    submit_ = keep(new AuthGradientButton(QStringLiteral("Send Reset Code"), [this] { submit(); }, false, true));
    // Last, because building the layout calls card(), which places email_, bannerSlot_ and
    // submit_.
    startLayout();
}

void ForgotPasswordPage::apply() {
    showError(bannerSlot_, banner_, state_.error);
    submit_->setLoading(state_.loading);
}

void ForgotPasswordPage::submit() {
    if (state_.loading) return;
    const QString email = email_->text().trimmed();
    // Only blank input is stopped here: "   " trims to nothing, whereas "abc" is sent as it is.
    if (email.isEmpty()) {
        state_.error = QStringLiteral("Enter your email address.");
        apply();
        return;
    }
    state_.loading = true;
    state_.error.reset();
    apply();
    // The answer is dropped when the page has left the router's stack; email is captured by value
    // because the local is gone by then.
    auth_.forgotPassword(email, this, whileShown<Json>(this, [this, email](Result<Json>) {
        // Success or not, the same: the screen never tells whether the
        // address has an account.
        state_.loading = false;
        apply();
        // The address travels with the route, and the reset page reads it in its constructor.
        // Without a router, the end of loading is all that happens.
        if (Router* router = QuorvinApp::current().find<Router>()) router->push(QStringLiteral("/reset-password"), email);
    }));
}

QWidget* ForgotPasswordPage::buildLayout(bool wide) {
    if (!wide) return narrowCard(card(true));
    auto* line = new ui::Label(QStringLiteral("No worries! Enter the email address linked to your account and we'll "
                                              "send you a secure link to reset your password."),
                               authkit::text(16, 400, authkit::muted, 1.5));
    line->setOverflow(ui::Label::Overflow::Wrap);
    auto* brand = new SimpleBrandPanel(QStringLiteral("Forgot your\n"), QStringLiteral("password?"), {line},
                                       new EnvelopeIllustration(320));
    return split(brand, [&](QVBoxLayout* c) { c->addWidget(card(false)); });
}

// The heading and divider are made anew for each layout, while fieldBlock takes in the kept
// controls.
QWidget* ForgotPasswordPage::card(bool mobile) {
    auto* column = new QWidget;
    auto* c = new QVBoxLayout(column);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(0);
    if (!mobile) {
        c->addWidget(new AuthIconBadge(QStringLiteral("lock_reset"), 72), 0, Qt::AlignHCenter);
        gap(c, 20);
    }
    auto* title = new ui::Label(QStringLiteral("Forgot Password?"),
                                authkit::text(mobile ? 28 : 26, 800, authkit::ink, 0, -0.5));
    title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    c->addWidget(title);
    gap(c, 8);
    c->addWidget(centred(QStringLiteral("No worries! Enter your email address and we'll send you a link to reset your "
                                        "password.")));
    fieldBlock(c, email_, bannerSlot_, submit_);
    gap(c, 20);
    c->addWidget(new AuthDivider(QStringLiteral("or")));
    gap(c, 20);
    c->addWidget(new AuthSecondaryButton(QStringLiteral("arrow_back"), QStringLiteral("Back to Login"),
                                         [] { go(QStringLiteral("/sign-in")); }));
    return column;
}
