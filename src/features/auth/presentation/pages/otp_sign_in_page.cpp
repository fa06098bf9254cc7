/*
 * Runs a two-step sign-in whose texts, input check and service calls come from kind_.
 * requestCode() sends a code and, on success, sets state_.codeSent and rebuilds the card; verify()
 * exchanges the six digits for a user and publishes it; back() returns to the first step. Handlers
 * change state_ first, then call apply() for the kept controls, or relayout() when the step
 * changes and other controls must be shown.
 */
#include "features/auth/presentation/pages/otp_sign_in_page.h"

#include "core/ui/label.h"
#include "features/auth/presentation/widgets/brand_panels.h"
#include "features/auth/presentation/widgets/otp_countdown.h"
#include "features/auth/presentation/widgets/otp_input.h"

#include <QVBoxLayout>

using namespace authpage;

RunsText* countdownText() {
    auto* text = new RunsText({});
    text->setAlignment(Qt::AlignHCenter);
    setCountdownText(text, OtpCountdown::format(OtpCountdown::fullSeconds));
    return text;
}

void setCountdownText(RunsText* text, const QString& time) {
    text->setRuns({{QStringLiteral("Code expires in  "), authkit::text(13.5, 500, authkit::muted)},
                   {time, authkit::text(13.5, 800, authkit::primary)}});
}

OtpSignInPage::OtpSignInPage(OtpSignInKind kind) : AuthAdaptivePage(true, true), kind_(std::move(kind)) {
    // A child object of the page and not part of a layout, so it keeps counting across rebuilds.
    countdown_ = new OtpCountdown(this);
    input_ = keep(new AuthField(kind_.fieldLabel, kind_.fieldHint, kind_.fieldIcon, {.keyboardType = kind_.keyboard}));
    connect(input_->input(), &QLineEdit::returnPressed, this, &OtpSignInPage::requestCode);
    banner_ = new AuthErrorBanner(QString());
    bannerSlot_ = keep(bannerSlot(banner_, 18));
    send_ = keep(new AuthGradientButton(QStringLiteral("Send Code"), [this] { requestCode(); }, false, true));
    verify_ = keep(new AuthGradientButton(QStringLiteral("Verify & Sign In"), {}, false, true));
    codeLine_ = keep(new RunsText({}));
    codeLine_->setAlignment(Qt::AlignHCenter);
    clock_ = keep(countdownText());
    connect(countdown_, &OtpCountdown::changed, this, [this] { setCountdownText(clock_, countdown_->text()); });
    startLayout();
}

void OtpSignInPage::apply() {
    showError(bannerSlot_, banner_, state_.error);
    send_->setLoading(state_.loading);
    verify_->setLoading(state_.loading);
    // Drawn the same either way, it acts only on a complete code.
    verify_->setOnTap(state_.code.size() == 6 ? ui::Tappable::Action([this] { verify(); }) : ui::Tappable::Action());
    codeLine_->setRuns(sentToRuns(kind_.codeLine, state_.sentTo));
}

// Must run before relayout(), since card() places otp_ in the code step. otp_ is null on the first
// call; later the old boxes are deleted from the event loop, and kept_ holds them by QPointer,
// which then turns null.
void OtpSignInPage::newCodeInput() {
    // Each code step starts with empty boxes.
    if (otp_) otp_->deleteLater();
    otp_ = keep(codeInput(this, state_.code, [this] { apply(); }, [this] { verify(); }));
}

void OtpSignInPage::requestCode() {
    if (state_.loading) return;
    const QString to = input_->text().trimmed();
    state_.error.reset();
    if (!kind_.check(to)) {
        state_.error = kind_.checkFailure;
        apply();
        return;
    }
    state_.loading = true;
    apply();
    // The address is captured so that sentTo becomes the one actually requested, even if the field
    // is edited while the request runs.
    kind_.request(auth_, to, this, whileShown<Json>(this, [this, to](Result<Json> r) {
        state_.loading = false;
        if (!r.ok()) {
            // A reply that could not be read yields no text: loading ends and no error is shown.
            if (auto text = failureText(r, authMessages::cannotReachServer)) state_.error = *text;
            apply();
            return;
        }
        state_.sentTo = to;
        state_.codeSent = true;
        // New boxes first, then the layout that holds them, then the focus, which needs the first
        // box in place.
        newCodeInput();
        relayout();
        countdown_->start();
        otp_->boxes().first()->setFocus(Qt::OtherFocusReason);
    }));
}

// Uses sentTo, not the field, and restarts the clock at once without waiting for the answer. The
// empty callback leaves state_ alone, so it needs no whileShown guard.
void OtpSignInPage::resend() {
    countdown_->start();
    // Whatever becomes of it, nothing is shown.
    kind_.request(auth_, state_.sentTo, this, [](Result<Json>) {});
}

void OtpSignInPage::verify() {
    // Enter in a box arrives here without passing the button, hence the second check of the
    // length; 5 characters return without a message.
    if (state_.loading || state_.code.size() != 6) return;
    state_.loading = true;
    state_.error.reset();
    apply();
    kind_.verify(auth_, state_.sentTo, state_.code, this, whileShown<AppUser>(this, [this](Result<AppUser> r) {
        state_.loading = false;
        if (r.ok()) {
            apply();
            publishAndGoHome(r.value());
            return;
        }
        // The message as it comes, also the client's own for no answer.
        if (auto text = failureText(r, std::nullopt)) state_.error = *text;
        apply();
    }));
}

void OtpSignInPage::back() {
    state_.codeSent = false;
    // A later code step starts with empty boxes, so a code left here would still enable the button
    // for digits that are no longer shown.
    state_.code.clear();
    state_.error.reset();
    // The countdown runs on unseen.
    relayout();
    input_->setFocus(Qt::OtherFocusReason);
}

QWidget* OtpSignInPage::buildLayout(bool wide) {
    if (!wide) return narrowCard(card());
    auto* line = new ui::Label(kind_.panelLine, authkit::text(16, 400, authkit::muted, 1.5));
    line->setOverflow(ui::Label::Overflow::Wrap);
    auto* brand = new SimpleBrandPanel(kind_.panelTitle, kind_.panelHighlight, {line},
                                       new AuthIconBadge(kind_.panelIcon, 120));
    return split(brand, [&](QVBoxLayout* c) { c->addWidget(card()); });
}

QWidget* OtpSignInPage::card() {
    auto* column = new QWidget;
    auto* c = new QVBoxLayout(column);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(0);
    // Only the current step's controls enter the card; the rest wait, hidden, with the page.
    // bannerSlot_ belongs to both steps.
    if (!state_.codeSent) {
        cardHead(c, kind_.firstIcon, twoPart(QStringLiteral("Sign in with "), kind_.titleHighlight, 24));
        c->addWidget(centred(kind_.firstLine));
        fieldBlock(c, input_, bannerSlot_, send_);
        gap(c, 20);
        c->addWidget(new AuthDivider(QStringLiteral("or")));
        gap(c, 20);
        c->addWidget(new AuthSecondaryButton(kind_.otherIcon, kind_.otherLabel, [] { go(QStringLiteral("/sign-in")); }));
        gap(c, 22);
        c->addWidget(new AuthLinkRow(QStringLiteral("Don't have an account?  "), QStringLiteral("Create Account"),
                                     [] { go(QStringLiteral("/sign-up")); }));
        return column;
    }
    cardHead(c, kind_.codeIcon, twoPart(QStringLiteral("Enter the "), QStringLiteral("code"), 24));
    c->addWidget(codeLine_);
    codeBlock(c, otp_, clock_, bannerSlot_, verify_, [this] { resend(); }, kind_.backLabel, [this] { back(); });
    return column;
}
