#include "features/auth/presentation/pages/verify_email_page.h"

#include "core/ui/label.h"
#include "core/widgets/quorvin_logo.h"
#include "features/auth/presentation/pages/otp_sign_in_page.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "features/auth/presentation/widgets/brand_panels.h"
#include "features/auth/presentation/widgets/otp_countdown.h"
#include "features/auth/presentation/widgets/otp_input.h"

#include <QVBoxLayout>

using namespace authpage;

VerifyEmailPage::VerifyEmailPage() : AuthAdaptivePage(true, true) {
    state_.email = SessionCubit::instance().state().email();
    countdown_ = new OtpCountdown(this);
    otp_ = keep(new OtpInput(6, [this](const QString& code) {
        state_.code = code;
        apply();
        if (!state_.loading) verify();
    }));
    for (OtpBox* box : otp_->boxes())
        connect(box, &QLineEdit::returnPressed, this, [this] {
            if (state_.code.size() == 6) verify();
        });
    clock_ = keep(countdownText());
    connect(countdown_, &OtpCountdown::changed, this, [this] { setCountdownText(clock_, countdown_->text()); });
    banner_ = new AuthErrorBanner(QString());
    bannerSlot_ = keep(bannerSlot(banner_, 18));
    verify_ = keep(new AuthGradientButton(QStringLiteral("Verify Email"), {}, false, true));
    startLayout();

    countdown_->start();
    // Its reply is not used, and a failure is not shown.
    auth_.sendEmailOtp(this, [](Result<Json>) {});
}

void VerifyEmailPage::apply() {
    showError(bannerSlot_, banner_, state_.error);
    verify_->setLoading(state_.loading);
    verify_->setOnTap(state_.code.size() == 6 ? ui::Tappable::Action([this] { verify(); }) : ui::Tappable::Action());
}

void VerifyEmailPage::verify() {
    if (state_.loading || state_.code.size() != 6) return;
    state_.loading = true;
    state_.error.reset();
    apply();
    auth_.verifyEmail(state_.code, this, whileShown<AppUser>(this, [this](Result<AppUser> r) {
        state_.loading = false;
        if (r.ok()) {
            apply();
            const AppUser& user = r.value();
            publishAndGo(user, user.phoneVerified() ? homeRouteForRole(user.role()) : QStringLiteral("/verify-phone"));
            return;
        }
        if (auto text = failureText(r, authMessages::networkError)) state_.error = *text;
        apply();
    }));
}

void VerifyEmailPage::resend() {
    countdown_->start();
    auth_.sendEmailOtp(this, [](Result<Json>) {});
}

QWidget* VerifyEmailPage::buildLayout(bool wide) {
    if (!wide) {
        return narrowColumn([&](QVBoxLayout* c) {
            c->addWidget(new QuorvinLogo(48, true, false), 0, Qt::AlignHCenter);
            gap(c, 30);
            c->addWidget(sideMargins([&](QVBoxLayout* m) { m->addWidget(card(true)); }));
            gap(c, 28);
            c->addWidget(new EduIllustration(true), 0, Qt::AlignHCenter);
        });
    }
    auto* sent = new RunsText({{QStringLiteral("We've sent a 6-digit verification code to\n"),
                                authkit::text(16, 400, authkit::muted, 1.5)},
                               {state_.email, authkit::text(16, 700, authkit::primary, 1.5)}});
    auto* please = new ui::Label(QStringLiteral("Please enter the code below to verify your email address."),
                                 authkit::text(15, 400, authkit::muted, 1.5));
    please->setOverflow(ui::Label::Overflow::Wrap);
    auto* spacer = new QWidget;
    spacer->setFixedHeight(14);
    auto* brand = new SimpleBrandPanel(QStringLiteral("Verify your email\n"), QStringLiteral("to continue"),
                                       {sent, spacer, please}, new EnvelopeIllustration(320));
    return split(brand, [&](QVBoxLayout* c) { c->addWidget(card(false)); });
}

QWidget* VerifyEmailPage::card(bool mobile) {
    auto* column = new QWidget;
    auto* c = new QVBoxLayout(column);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(0);
    c->addWidget(new AuthIconBadge(QStringLiteral("mark_email_unread"), 72), 0, Qt::AlignHCenter);
    gap(c, 20);
    if (mobile) {
        auto* title = new ui::Label(QStringLiteral("Verify your email"), authkit::text(24, 800, authkit::ink, 0, -0.4));
        title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        c->addWidget(title);
    } else {
        c->addWidget(twoPart(QStringLiteral("Check your "), QStringLiteral("email"), 24));
    }
    gap(c, 8);
    auto* line = new RunsText({{mobile ? QStringLiteral("We've sent a 6-digit verification code to\n")
                                       : QStringLiteral("Enter the 6-digit code we sent to\n"),
                                authkit::text(14.5, 400, authkit::muted, 1.5)},
                               {state_.email, authkit::text(14.5, 700, authkit::primary, 1.5)}});
    line->setAlignment(Qt::AlignHCenter);
    c->addWidget(line);
    codeBlock(c, otp_, clock_, bannerSlot_, verify_, [this] { resend(); });
    return column;
}
