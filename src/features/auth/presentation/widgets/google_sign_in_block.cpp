/*
 * Keeps two pages in one fixed-height cell, a bordered slot with a spinner and the Google button,
 * and picks between them from three flags: ready, enabled and busy. The provider lookup begun in
 * the constructor sets the first two. A tap sets busy, runs the native sign-in, trades its ID
 * token through the auth service and ends in finish, which clears busy. Each flag change is
 * followed by apply, which turns the flags into what is visible.
 */
#include "features/auth/presentation/widgets/google_sign_in_block.h"

#include "core/network/api_client.h"
#include "core/services/social_providers.h"
#include "core/ui/painters.h"
#include "core/ui/palette.h"
#include "features/auth/presentation/widgets/auth_messages.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "features/auth/presentation/widgets/google_native_io.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>

namespace {

// A placeholder shaped like a provider button, its content centred; no action.
class ProviderSlot : public QWidget {
public:
    ProviderSlot() { setAttribute(Qt::WA_NoSystemBackground); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ui::paintRoundedRect(p, rect(), 14, Qt::transparent, palette::signin::line, 1.3);
    }
};

}  // namespace

GoogleSignInBlock::GoogleSignInBlock(SuccessHandler onSuccess, ErrorHandler onError, std::optional<UserRole> role,
                                     QWidget* parent)
    : QWidget(parent), onSuccess_(std::move(onSuccess)), onError_(std::move(onError)), role_(role) {
    // The width hint is ignored, so the row shares out its space by stretch and a longer button
    // text does not widen the block.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    setFixedHeight(52);

    auto* stack = new QStackedLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    slot_ = new ProviderSlot;
    auto* centre = new QStackedLayout(slot_);
    centre->setStackingMode(QStackedLayout::StackAll);
    spinner_ = new ui::ProgressRing(20, 2, palette::accent);
    auto* spinnerBox = new QWidget;
    auto* sb = new QHBoxLayout(spinnerBox);
    sb->setContentsMargins(0, 0, 0, 0);
    sb->addWidget(spinner_, 0, Qt::AlignCenter);
    centre->addWidget(spinnerBox);
    stack->addWidget(slot_);
    button_ = new SocialButton(SocialBrand::google, [this] { triggerSignIn(); });
    stack->addWidget(button_);
    apply();
    setup();
}

// isVisibleTo disregards whether the block itself is on screen, so the answer follows the stack's
// current page even before the window is shown.
SocialButton* GoogleSignInBlock::button() const { return button_->isVisibleTo(this) ? button_ : nullptr; }

QSize GoogleSignInBlock::sizeHint() const { return button_->sizeHint(); }
QSize GoogleSignInBlock::minimumSizeHint() const { return button_->minimumSizeHint(); }

void GoogleSignInBlock::apply() {
    const bool showButton = ready_ && !busy_ && enabled_;
    auto* stack = static_cast<QStackedLayout*>(layout());
    stack->setCurrentWidget(showButton ? static_cast<QWidget*>(button_) : slot_);
    // With ready true and both enabled and busy false, the slot is current and its ring hidden,
    // which leaves an empty frame.
    spinner_->setVisible(!ready_ || busy_);
}

void GoogleSignInBlock::setup() {
    // Asked once per block; every failure and every other reply shape leaves
    // Google disabled, silently.
    GoogleProvider::lookup(ApiClient::instance(), this, [this](GoogleProvider provider) {
        webClientId_ = provider.webClientId;
        enabled_ = provider.enabled;
        ready_ = true;
        apply();
    });
}

void GoogleSignInBlock::finish(const std::function<void()>& report) {
    // Tells whether the block outlived report(); without it the write to busy_ could touch a
    // deleted object. Clearing busy_ after the handler also means a tap during the handler is
    // still ignored.
    QPointer<GoogleSignInBlock> self(this);
    report();  // the host may close the screen here
    if (!self) return;
    busy_ = false;
    apply();
}

void GoogleSignInBlock::triggerSignIn() {
    if (!webClientId_ || busy_) return;
    busy_ = true;
    apply();
    // Both steps report only while the block exists: nothing is exchanged for
    // a screen that has gone, and nothing is sent after a cancelled sign-in.
    googleSignInNative(this, [this](GoogleSignInFacility::Outcome outcome) {
        // An empty token counts as a failure, so the exchange below always has text to send.
        if (outcome.error || !outcome.idToken || outcome.idToken->isEmpty()) {
            finish([handler = onError_] {
                if (handler) handler(authMessages::googleFailed);
            });
            return;
        }
        // role_ is read when the token arrives, not at the tap, so a role changed through setRole
        // in between is the one sent.
        auth_.socialLogin(*outcome.idToken, role_, this, [this](Result<SocialLoginResult> r) {
            // Copies: the host may close the screen, and so this block, inside them.
            finish([success = onSuccess_, error = onError_, &r] {
                // r is captured by reference, which holds because finish runs this before it
                // returns.
                if (r.ok()) {
                    if (success) success(r.value().user, r.value().isNew, r.value().needsPhone);
                } else if (const ApiException* e = r.apiError()) {
                    if (error) error(e->message);
                } else if (error) {
                    error(authMessages::googleFailed);
                }
            });
        });
    });
}
