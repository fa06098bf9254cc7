/*
 * Runs the phone step in two stages kept in one page: entering a number, then typing the code sent
 * to it. state_.entry picks the stage, and buildLayout() reads it to choose the card, so a change
 * of stage needs a relayout(). A user who already has a number starts at the code, with a request
 * sent from the constructor; others reach it through submitPhone(). The handlers change state_ and
 * use apply() to bring error, loading and tap state to the widgets, which are created once and
 * placed again in each new card.
 */
#include "features/auth/presentation/pages/verify_phone_page.h"

#include "core/ui/label.h"
#include "features/auth/presentation/pages/otp_sign_in_page.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "features/auth/presentation/widgets/brand_panels.h"
#include "features/auth/presentation/widgets/otp_countdown.h"
#include "features/auth/presentation/widgets/otp_input.h"

#include <QVBoxLayout>

using namespace authpage;

// "0241234567" has ten characters and becomes seven dots and "567"; a text of exactly four keeps
// its last three. Spaces or a plus sign inside the number count as characters and are masked as
// well.
QString VerifyPhonePage::maskedPhone(const QString& phone) {
    const QString p = phone.trimmed();
    if (p.size() < 4) return p;
    return QString(p.size() - 3, QChar(0x2022)) + p.right(3);
}

VerifyPhonePage::VerifyPhonePage() : AuthAdaptivePage(true, true) {
    state_.phone = SessionCubit::instance().state().phone();
    countdown_ = new OtpCountdown(this);
    phoneField_ = keep(new AuthField(QStringLiteral("Phone Number"), QStringLiteral("e.g. 0241234567"),
                                     QStringLiteral("phone"), {.keyboardType = AuthKeyboard::phone}));
    connect(phoneField_->input(), &QLineEdit::returnPressed, this, &VerifyPhonePage::submitPhone);
    send_ = keep(new AuthGradientButton(QStringLiteral("Send Code"), [this] { submitPhone(); }, false, true));
    otp_ = keep(codeInput(this, state_.code, [this] { apply(); }, [this] { verify(); }));
    clock_ = keep(countdownText());
    connect(countdown_, &OtpCountdown::changed, this, [this] { setCountdownText(clock_, countdown_->text()); });
    banner_ = new AuthErrorBanner(QString());
    bannerSlot_ = keep(bannerSlot(banner_, 18));
    verify_ = keep(new AuthGradientButton(QStringLiteral("Verify Phone"), {}, false, true));

    // This has to be settled before startLayout(), because the card is chosen from it.
    state_.entry = state_.phone.isEmpty();
    startLayout();
    // Without a number nothing is requested yet: submitPhone() sends the first code. Here no
    // number is passed along, while submitPhone() passes the typed one.
    if (!state_.entry) {
        countdown_->start();
        auth_.sendPhoneOtp(std::nullopt, this, [](Result<Json>) {});
    }
}

// Both buttons follow the one loading flag, since only one of the two stages is on show at a time.
void VerifyPhonePage::apply() {
    showError(bannerSlot_, banner_, state_.error);
    send_->setLoading(state_.loading);
    verify_->setLoading(state_.loading);
    verify_->setOnTap(state_.code.size() == 6 ? ui::Tappable::Action([this] { verify(); }) : ui::Tappable::Action());
}

void VerifyPhonePage::submitPhone() {
    if (state_.loading) return;
    const QString phone = phoneField_->text().trimmed();
    state_.error.reset();
    // The check counts digits, not characters: the ten of "0241234567" pass, while eight are
    // refused here without a request.
    if (digitCount(phone) < 9) {
        state_.error = QStringLiteral("Please enter a valid phone number.");
        apply();
        return;
    }
    state_.loading = true;
    apply();
    // The number is captured by value, so the one stored on success is the one that was sent, even
    // if the field was edited meanwhile.
    auth_.sendPhoneOtp(phone, this, whileShown<Json>(this, [this, phone](Result<Json> r) {
        state_.loading = false;
        if (!r.ok()) {
            // The message as it comes, also the client's own for no answer.
            if (auto text = failureText(r, std::nullopt)) state_.error = *text;
            apply();
            return;
        }
        state_.phone = phone;
        // The order matters: relayout() builds the code card only once entry is false, and the
        // first box can take the focus only after that card holds it.
        state_.entry = false;
        relayout();
        countdown_->start();
        otp_->boxes().first()->setFocus(Qt::OtherFocusReason);
    }));
}

void VerifyPhonePage::verify() {
    // The code input and the button can both start this, so a running request or an incomplete
    // code ends it here.
    if (state_.loading || state_.code.size() != 6) return;
    state_.loading = true;
    state_.error.reset();
    apply();
    auth_.verifyPhone(state_.code, this, whileShown<AppUser>(this, [this](Result<AppUser> r) {
        state_.loading = false;
        if (r.ok()) {
            apply();
            // Home whatever the e-mail flag says: the router's gates judge it.
            publishAndGoHome(r.value());
            return;
        }
        if (auto text = failureText(r, authMessages::networkError)) state_.error = *text;
        apply();
    }));
}

void VerifyPhonePage::resend() {
    countdown_->start();
    auth_.sendPhoneOtp(std::nullopt, this, [](Result<Json>) {});
}

QWidget* VerifyPhonePage::buildLayout(bool wide) {
    if (!wide) return narrowCard(state_.entry ? entryCard() : codeCard(true));
    auto* brand = verifyBrand(QStringLiteral("Verify your phone\n"), QStringLiteral("We've sent a 6-digit code by SMS to\n"),
                              state_.phone,
                              QStringLiteral("This is the number you’ll use to sign in with a one-time code."),
                              new AuthIconBadge(QStringLiteral("sms"), 120));
    // Both cards use the same banner slot, which works because a layout holds just one of them.
    return split(brand, [&](QVBoxLayout* c) { c->addWidget(state_.entry ? entryCard() : codeCard(false)); });
}

QWidget* VerifyPhonePage::entryCard() {
    auto* column = new QWidget;
    auto* c = new QVBoxLayout(column);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(0);
    cardHead(c, QStringLiteral("smartphone"), twoPart(QStringLiteral("Add your "), QStringLiteral("phone"), 24));
    c->addWidget(centred(QStringLiteral("Almost done! Add a phone number — we’ll text a code to verify it. This becomes "
                                        "your sign-in number.")));
    fieldBlock(c, phoneField_, bannerSlot_, send_);
    gap(c, 16);
    c->addWidget(new AuthSecondaryButton(QStringLiteral("arrow_back"), QStringLiteral("Back to Login"),
                                         [] { go(QStringLiteral("/sign-in")); }));
    return column;
}

QWidget* VerifyPhonePage::codeCard(bool mobile) {
    auto* column = new QWidget;
    auto* c = new QVBoxLayout(column);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(0);
    cardHead(c, QStringLiteral("sms"),
             codeTitle(mobile, QStringLiteral("Verify your phone"), QStringLiteral("Verify your "), QStringLiteral("phone")));
    // The narrow card masks the number; the wide one shows it in full, as the brand panel beside
    // it does.
    auto* line = new RunsText(sentToRuns(QStringLiteral("Enter the 6-digit code we sent by SMS to\n"),
                                         mobile ? maskedPhone(state_.phone) : state_.phone));
    line->setAlignment(Qt::AlignHCenter);
    c->addWidget(line);
    codeBlock(c, otp_, clock_, bannerSlot_, verify_, [this] { resend(); });
    return column;
}
