/*
 * Takes the user through the e-mail code step: a code is requested while the page is built, six
 * digits are typed and checked, and the verified user is routed onwards. The handlers write to
 * state_ and then call apply(), which carries error, loading and tap state to the widgets. Input,
 * clock, banner and button are created once in the constructor, and buildLayout() puts these same
 * objects into a newly made card for either width.
 */
#include "features/auth/presentation/pages/verify_email_page.h"

#include "core/ui/label.h"
#include "features/auth/presentation/pages/otp_sign_in_page.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "features/auth/presentation/widgets/brand_panels.h"
#include "features/auth/presentation/widgets/otp_countdown.h"
#include "features/auth/presentation/widgets/otp_input.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

using namespace authpage;

VerifyEmailPage::VerifyEmailPage() : AuthAdaptivePage(true, true) {
    state_.email = SessionCubit::instance().state().email();
    countdown_ = new OtpCountdown(this);
    otp_ = keep(codeInput(this, state_.code, [this] { apply(); }, [this] { verify(); }));
    clock_ = keep(countdownText());
    connect(countdown_, &OtpCountdown::changed, this, [this] { setCountdownText(clock_, countdown_->text()); });
    banner_ = new AuthErrorBanner(QString());
    bannerSlot_ = keep(bannerSlot(banner_, 18));
    verify_ = keep(new AuthGradientButton(QStringLiteral("Verify Email"), {}, false, true));
    // buildLayout() and apply() use the widget pointers, which have no initialisers, so each of
    // them is set before the layout starts.
    startLayout();

    // The clock starts with the request, not with its reply, so it runs even when the sending
    // fails.
    countdown_->start();
    // Its reply is not used, and a failure is not shown.
    auth_.sendEmailOtp(this, [](Result<Json>) {});
}

void VerifyEmailPage::showEvent(QShowEvent* e) {
    AuthAdaptivePage::showEvent(e);
    // Show events also come when a minimised window is restored; only the first one may move the
    // focus.
    if (arrived_) return;
    arrived_ = true;
    // The user comes here to type the code: the first box takes the keys,
    // once the layout of this first showing has settled.
    QTimer::singleShot(0, this, [this] {
        // A user who has already clicked into one of the boxes keeps that box.
        if (!otp_->boxes().isEmpty() && !otp_->isAncestorOf(QApplication::focusWidget()))
            otp_->boxes().first()->setFocus(Qt::OtherFocusReason);
    });
}

void VerifyEmailPage::apply() {
    showError(bannerSlot_, banner_, state_.error);
    verify_->setLoading(state_.loading);
    // With five digits the button gets an empty action; the sixth gives it the tap back.
    verify_->setOnTap(state_.code.size() == 6 ? ui::Tappable::Action([this] { verify(); }) : ui::Tappable::Action());
}

void VerifyEmailPage::verify() {
    // Both the code input and the button are handed verify(), so this guard stops a second request
    // while one is under way, and a code that is not complete.
    if (state_.loading || state_.code.size() != 6) return;
    state_.loading = true;
    state_.error.reset();
    apply();
    auth_.verifyEmail(state_.code, this, whileShown<AppUser>(this, [this](Result<AppUser> r) {
        state_.loading = false;
        if (r.ok()) {
            apply();
            const AppUser& user = r.value();
            // A user whose phone is already verified goes to the home of their role; otherwise the
            // phone step comes next.
            publishAndGo(user, user.phoneVerified() ? homeRouteForRole(user.role()) : QStringLiteral("/verify-phone"));
            return;
        }
        if (auto text = failureText(r, authMessages::networkError)) state_.error = *text;
        apply();
    }));
}

// Digits already typed and an error on show stay as they are, since state_ is not touched here.
void VerifyEmailPage::resend() {
    countdown_->start();
    auth_.sendEmailOtp(this, [](Result<Json>) {});
}

QWidget* VerifyEmailPage::buildLayout(bool wide) {
    if (!wide) return narrowCard(card(true));
    auto* brand = verifyBrand(QStringLiteral("Verify your email\n"), QStringLiteral("We've sent a 6-digit verification code to\n"),
                              state_.email, QStringLiteral("Please enter the code below to verify your email address."),
                              new EnvelopeIllustration(320));
    return split(brand, [&](QVBoxLayout* c) { c->addWidget(card(false)); });
}

QWidget* VerifyEmailPage::card(bool mobile) {
    auto* column = new QWidget;
    auto* c = new QVBoxLayout(column);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(0);
    cardHead(c, QStringLiteral("mark_email_unread"),
             codeTitle(mobile, QStringLiteral("Verify your email"), QStringLiteral("Check your "), QStringLiteral("email")));
    auto* line = new RunsText(sentToRuns(mobile ? QStringLiteral("We've sent a 6-digit verification code to\n")
                                                : QStringLiteral("Enter the 6-digit code we sent to\n"),
                                         state_.email));
    line->setAlignment(Qt::AlignHCenter);
    c->addWidget(line);
    codeBlock(c, otp_, clock_, bannerSlot_, verify_, [this] { resend(); });
    return column;
}
