/*
 * Lets the user set a new password, with a code when the route handed over an address. The
 * constructor reads that address once and builds the code boxes only if it is there. Typing drives
 * the strength meter directly, while the eye icons, the code and submit() change state_ and call
 * apply(). submit() checks the input in a fixed order, sends the request and goes to the success
 * route.
 */
#include "features/auth/presentation/pages/reset_password_page.h"

#include "core/app/quorvin_app.h"
#include "core/router/router.h"
#include "core/ui/accessible.h"
#include "core/ui/label.h"
#include "core/ui/painters.h"
#include "core/ui/palette.h"
#include "features/auth/presentation/pages/auth_page.h"
#include "features/auth/presentation/widgets/otp_input.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <array>

using namespace authpage;

namespace {

struct StrengthLook {
    QString label;
    QColor color;
};

// Covers the range of passwordStrength(), 0 to 3; 0 falls to the default, an empty label in the
// idle line colour.
StrengthLook lookOf(int strength) {
    switch (strength) {
    case 1: return {QStringLiteral("Weak"), palette::red};
    case 2: return {QStringLiteral("Fair"), palette::amber};
    case 3: return {QStringLiteral("Strong"), palette::green};
    default: return {QString(), authkit::line};
    }
}

}  // namespace

// Three bars filled from the left in the strength's colour, then its label.
class ResetPasswordPage::StrengthMeter : public QWidget {
public:
    StrengthMeter() : anim_(new QVariantAnimation(this)) {
        ui::setAccessibleRole(this, QAccessible::StaticText);
        setAccessibleName(QStringLiteral("Password strength"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        bars_ = new QWidget;
        bars_->setFixedHeight(5);
        bars_->installEventFilter(this);
        row->addWidget(bars_, 1, Qt::AlignVCenter);
        gap_ = new QWidget;
        gap_->setFixedWidth(10);
        row->addWidget(gap_);
        label_ = new ui::Label(QString(), authkit::text(12.5, 700, authkit::line));
        row->addWidget(label_);
        setFixedHeight(18);
        colors_.fill(authkit::line);
        from_ = to_ = colors_;
        anim_->setDuration(250);
        anim_->setStartValue(0.0);
        anim_->setEndValue(1.0);
        connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            for (size_t i = 0; i < colors_.size(); ++i) colors_[i] = ui::mix(from_[i], to_[i], v.toDouble());
            bars_->update();
        });
        setStrength(0);
    }

    int strength() const { return strength_; }

    void setStrength(int strength) {
        const StrengthLook look = lookOf(strength);
        label_->setText(look.label);
        label_->setColor(look.color);
        label_->setVisible(strength > 0);
        gap_->setVisible(strength > 0);
        setAccessibleDescription(look.label);
        // Skips only when the score is unchanged and the fade rests on its target colours. Label
        // and visibility are set before this point and so are current on either path.
        if (strength == strength_ && anim_->state() != QAbstractAnimation::Running && colors_ == to_) return;
        strength_ = strength;
        // A fade starts from the colours now on screen, so quick typing does not make the bars
        // jump.
        from_ = colors_;
        // With strength 2 the first two bars go amber and the third goes to the line colour.
        for (int i = 0; i < 3; ++i) to_[size_t(i)] = strength >= i + 1 ? look.color : authkit::line;
        // start() does nothing on a running animation, so it is stopped first to begin again at 0.
        anim_->stop();
        anim_->start();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == bars_ && e->type() == QEvent::Paint) {
            QPainter p(bars_);
            p.setRenderHint(QPainter::Antialiasing);
            // Two gaps of 6 come off the width: at 132 each bar is 40 wide, and they start at 0,
            // 46 and 92.
            const double w = (bars_->width() - 12) / 3.0;
            for (int i = 0; i < 3; ++i)
                ui::paintRoundedRect(p, QRectF(i * (w + 6), 0, w, bars_->height()), 3, colors_[size_t(i)]);
            return true;
        }
        return QWidget::eventFilter(watched, e);
    }

private:
    QVariantAnimation* anim_;
    QWidget* bars_;
    QWidget* gap_;
    ui::Label* label_;
    // -1 lies outside the scores, so the constructor's setStrength(0) counts as a change.
    int strength_ = -1;
    std::array<QColor, 3> colors_, from_, to_;
};

// One point each for length, for mixed case and for a digit together with a special character.
// "Abcdefg1" scores 2, as it has 8 characters and both cases but no special; "abc" scores 0 like
// an empty text. Letters and digits outside ASCII do not count towards the last two points. The
// score is for display: submit() tests the length alone.
int ResetPasswordPage::passwordStrength(const QString& password) {
    if (password.isEmpty()) return 0;
    auto any = [&](auto test) {
        for (QChar c : password)
            if (test(c.unicode())) return true;
        return false;
    };
    static const QString specials = QStringLiteral("!@#$%^&*(),.?\":{}|<>");
    int points = 0;
    if (password.size() >= 8) ++points;
    if (any([](char16_t c) { return c >= u'A' && c <= u'Z'; }) && any([](char16_t c) { return c >= u'a' && c <= u'z'; }))
        ++points;
    if (any([](char16_t c) { return c >= u'0' && c <= u'9'; }) && any([](char16_t c) { return specials.contains(QChar(c)); }))
        ++points;
    return points;
}

namespace {

std::optional<QString> handedOverEmail() {
    Router* router = QuorvinApp::current().find<Router>();
    if (!router) return std::nullopt;
    if (const auto* email = router->extraAs<QString>()) return *email;
    return std::nullopt;
}

}  // namespace

ResetPasswordPage::ResetPasswordPage()
    : CompactAuthScaffold(QStringLiteral("password"), authkit::primary, QStringLiteral("Create new password"),
                          QStringLiteral("Your new password must be different from previously used passwords."), {},
                          true) {
    state_.email = handedOverEmail();
    QVBoxLayout* c = content();
    // Without an address no boxes are made; submit() then skips the code check and sends the user
    // to ask for an address.
    if (state_.email) {
        const QString label = QStringLiteral("Verification code");
        c->addWidget(new ui::Label(label, authkit::text(13.5, 700, authkit::labelInk)));
        gap(c, 8);
        // apply() touches controls that are made further down, so this must not run before the
        // constructor has made them.
        otp_ = new OtpInput(6, [this](const QString& code) {
            state_.code = code;
            apply();
        });
        otp_->setLabel(label);
        for (OtpBox* box : otp_->boxes()) connect(box, &QLineEdit::returnPressed, this, &ResetPasswordPage::submit);
        c->addWidget(otp_);
        gap(c, 18);
    }
    // The suffix tap only flips the flag; apply() turns it into the masking and the matching icon.
    password_ = new AuthField(QStringLiteral("New Password"), QStringLiteral("Create a password"), QStringLiteral("lock"),
                              {.obscure = true, .onSuffixTap = [this] {
                                   state_.obscurePassword = !state_.obscurePassword;
                                   apply();
                               }});
    c->addWidget(password_);
    gap(c, 10);
    meter_ = new StrengthMeter;
    c->addWidget(meter_);
    gap(c, 16);
    confirm_ = new AuthField(QStringLiteral("Confirm Password"), QStringLiteral("Confirm your password"),
                             QStringLiteral("lock"), {.obscure = true, .onSuffixTap = [this] {
                                                          state_.obscureConfirm = !state_.obscureConfirm;
                                                          apply();
                                                      }});
    c->addWidget(confirm_);
    banner_ = new AuthErrorBanner(QString());
    bannerSlot_ = bannerSlot(banner_, 18);
    c->addWidget(bannerSlot_);
    gap(c, 24);
    submit_ = new AuthGradientButton(QStringLiteral("Reset Password"), [this] { submit(); }, false, true);
    c->addWidget(submit_);

    // The meter follows every keystroke.
    connect(password_->input(), &QLineEdit::textChanged, this,
            [this](const QString& text) { meter_->setStrength(passwordStrength(text)); });
    for (AuthField* f : {password_, confirm_})
        connect(f->input(), &QLineEdit::returnPressed, this, &ResetPasswordPage::submit);
    // There is no startLayout() on this page, so it calls apply() and sets the Tab order itself,
    // once the controls are in place.
    apply();
    orderTabsByLayout(this);
}

void ResetPasswordPage::apply() {
    password_->setObscure(state_.obscurePassword);
    password_->setSuffixIcon(state_.obscurePassword ? QStringLiteral("visibility_off") : QStringLiteral("visibility"));
    confirm_->setObscure(state_.obscureConfirm);
    confirm_->setSuffixIcon(state_.obscureConfirm ? QStringLiteral("visibility_off") : QStringLiteral("visibility"));
    showError(bannerSlot_, banner_, state_.error);
    submit_->setLoading(state_.loading);
}

void ResetPasswordPage::submit() {
    if (state_.loading) return;
    const QString password = password_->text();
    state_.error.reset();
    // The first failure wins: with five digits and two differing passwords only the code message
    // appears. The comparison comes after the length test, so two equal short passwords are
    // refused for length.
    if (state_.email && state_.code.size() != 6)
        state_.error = QStringLiteral("Enter the 6-digit code sent to your email.");
    else if (password.size() < 8)
        state_.error = QStringLiteral("Password must be at least 8 characters.");
    else if (password != confirm_->text())
        state_.error = QStringLiteral("Passwords do not match.");
    // Past this return state_.email holds a value, which the request below dereferences.
    if (state_.error || !state_.email) {
        apply();
        // Without an address there is nothing to reset: ask for one first.
        if (!state_.error) go(QStringLiteral("/forgot-password"));
        return;
    }
    state_.loading = true;
    apply();
    auth_.resetPassword(*state_.email, state_.code, password, this, whileShown<AppUser>(this, [this](Result<AppUser> r) {
        state_.loading = false;
        if (r.ok()) {
            apply();
            // The returned user is not published: the success page leads to sign-in with the new
            // password.
            go(QStringLiteral("/auth-success"));
            return;
        }
        if (auto text = failureText(r, authMessages::networkError)) state_.error = *text;
        apply();
    }));
}
