/*
 * Checks an e-mail address and password, has auth_ log in and, on success, publishes the user and
 * goes home; links lead to the other ways in. The constructor makes the inputs once as members,
 * and form() puts those same widgets into the wide or the narrow layout that buildLayout() is
 * asked for. Callbacks that change the page write state_ first and then call apply(), which copies
 * it to the widgets. Google sign-in reports its failures through the same state_.error.
 */
#include "features/auth/presentation/pages/sign_in_page.h"

#include "core/ui/accessible.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/painters.h"
#include "core/widgets/quorvin_logo.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "features/auth/presentation/widgets/brand_panels.h"
#include "features/auth/presentation/widgets/google_sign_in_block.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace authpage;

// The password input of this screen: no caption of its own (the row above
// it has one), and taller than an AuthField.
class SignInPage::PasswordField : public QWidget {
public:
    // Lays out icon, text and eye button in one row. onToggle only asks for a change: the page
    // flips its own flag and calls setObscure() back, so the flag is held in one place.
    explicit PasswordField(ui::Tappable::Action onToggle) {
        setAttribute(Qt::WA_NoSystemBackground);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 0, 6, 0);
        row->setSpacing(0);
        row->addWidget(new ui::Icon(QStringLiteral("lock"), 20, authkit::faint), 0, Qt::AlignVCenter);
        row->addSpacing(12);
        input_ = new AuthLineEdit;
        input_->setTextStyle(authkit::text(15, 500, {}));
        input_->setHint(QStringLiteral("Enter your password"), authkit::text(14.5, 400, authkit::faint));
        input_->setAccessibleName(QStringLiteral("Password"));
        // Focus events go to the input and not to this widget, yet the border drawn here depends
        // on them.
        input_->installEventFilter(this);
        row->addWidget(input_, 1);
        eye_ = new ui::Tappable(this, QAccessible::Button);
        eye_->setCircular(true);
        eye_->setFixedSize(44, 44);
        eye_->setFeedbackColor(authkit::labelInk);
        eyeIcon_ = new ui::Icon(QString(), 20, authkit::faint, eye_);
        eyeIcon_->setGeometry(0, 0, 44, 44);
        eye_->setOnTap(std::move(onToggle));
        row->addWidget(eye_, 0, Qt::AlignVCenter);
        // 18 above and below the text.
        setFixedHeight(58);
        // Focus given to this widget lands in the text input, so callers can treat the pair as one
        // control.
        setFocusProxy(input_);
        // Agrees with State::obscure, which also starts as true. If the text began readable, the
        // first tap would set the flag to false and show no change.
        setObscure(true);
    }

    AuthLineEdit* input() const { return input_; }
    QString text() const { return input_->text(); }

    // The icon shows the present state, while the accessible name says what a tap will do: hidden
    // text has visibility_off and "Show password".
    void setObscure(bool obscure) {
        input_->setObscure(obscure);
        // Hidden text also asks the input method not to store or predict it; ImhNone drops both
        // hints once the text is shown.
        input_->setInputMethodHints(obscure ? Qt::ImhHiddenText | Qt::ImhSensitiveData : Qt::ImhNone);
        eyeIcon_->setIcon(obscure ? QStringLiteral("visibility_off") : QStringLiteral("visibility"));
        eye_->setAccessibleName(obscure ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
    }

protected:
    // Only schedules a repaint of the border; the event is passed on, so the input still handles
    // its focus change as usual.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == input_ && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) update();
        return QWidget::eventFilter(watched, e);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool focused = input_->hasFocus();
        ui::paintRoundedRect(p, rect(), 15, Qt::white, focused ? authkit::focusViolet : authkit::line,
                             focused ? 1.6 : 1.3);
    }

private:
    AuthLineEdit* input_;
    ui::Tappable* eye_;
    ui::Icon* eyeIcon_;
};

namespace {

const QString kQuote = QStringLiteral("Education is the most powerful weapon which you can use to change the world.");

ui::Label* caption(const QString& text) { return new ui::Label(text, authkit::text(13.5, 700, authkit::labelInk)); }

}  // namespace

SignInPage::SignInPage() : AuthAdaptivePage(true, true) {
    email_ = keep(new AuthField(QStringLiteral("Email address"), QStringLiteral("Enter your email address"),
                                QStringLiteral("mail"), {.keyboardType = AuthKeyboard::email}));
    password_ = keep(new PasswordField([this] {
        state_.obscure = !state_.obscure;
        apply();
    }));
    remember_ = keep(new AppCheckbox(false, [this](bool v) {
        state_.remember = v;
        apply();
    }, 16));
    remember_->setAccessibleName(QStringLiteral("Remember me"));
    banner_ = new AuthErrorBanner(QString());
    bannerSlot_ = keep(bannerSlot(banner_, 18));
    submit_ = keep(new AuthGradientButton(QStringLiteral("Sign In"), [this] { submit(); }, false, true));
    // Its failure message goes into the same state_.error as a failed login, so one banner serves
    // both and the newer message replaces the older.
    google_ = new GoogleSignInBlock(googleSignedIn, [this](const QString& message) {
        state_.error = message;
        apply();
    });
    social_ = keep(socialButtonsRow(google_));

    for (QLineEdit* input : {static_cast<QLineEdit*>(email_->input()), static_cast<QLineEdit*>(password_->input())})
        connect(input, &QLineEdit::returnPressed, this, &SignInPage::submit);
    // Has to come last: form() uses the widget pointers set above, and the header gives them no
    // initial value.
    startLayout();
}

// Copies state_ to the widgets and never the other way, so it can follow any change, even one to a
// single field. A change to state_ is not seen until this runs.
void SignInPage::apply() {
    password_->setObscure(state_.obscure);
    remember_->setValue(state_.remember);
    showError(bannerSlot_, banner_, state_.error);
    submit_->setLoading(state_.loading);
}

void SignInPage::submit() {
    // Return in an input reaches this without passing through the button, so a second press during
    // a login is stopped here.
    if (state_.loading) return;
    // Spaces around the address are dropped, but the password is taken as typed, since a space may
    // belong to it. Two spaces as the address trim to empty and are refused; two spaces as the
    // password pass the check and are sent.
    const QString email = email_->text().trimmed();
    const QString password = password_->text();
    if (email.isEmpty() || password.isEmpty()) {
        state_.error = QStringLiteral("Enter your email and password.");
        apply();
        return;
    }
    // Set before the request, so the reply is the last to write loading, and the message of the
    // previous try is gone while this one runs.
    state_.loading = true;
    state_.error.reset();
    apply();
    auth_.login(email, password, this, whileShown<AppUser>(this, [this](Result<AppUser> r) {
        state_.loading = false;
        if (r.ok()) {
            // loading is already false, so the button is released before the user is published and
            // the page left.
            apply();
            publishAndGoHome(r.value());
            return;
        }
        // A failure may come without text; error was reset before the request, so the page then
        // just returns to idle with no message.
        if (auto text = failureText(r, authMessages::networkError)) state_.error = *text;
        apply();
    }));
}

QWidget* SignInPage::buildLayout(bool wide) {
    if (!wide) {
        return narrowColumn([&](QVBoxLayout* c) {
            c->addWidget(new QuorvinLogo(50, true, false, QuorvinLogo::brandHeroTag), 0, Qt::AlignHCenter);
            gap(c, 22);
            auto* headline = new GradientHeadline(QStringLiteral("Welcome back!\nGreat learning "),
                                                  QStringLiteral("continues here."), 20);
            headline->setAlignment(Qt::AlignHCenter);
            c->addWidget(headline);
            gap(c, 8);
            c->addWidget(centred(QStringLiteral("Login to continue to your account")));
            gap(c, 28);
            c->addWidget(form(false));
            gap(c, 28);
            c->addWidget(new EduIllustration(true), 0, Qt::AlignHCenter);
        });
    }
    QWidget* showcase = brandShowcase(kQuote, QStringLiteral("— Nelson Mandela"));
    auto* brand = new BrandPanel(new GradientHeadline(QStringLiteral("Welcome back!\nGreat learning "),
                                                      QStringLiteral("continues here."), 40),
                                 QStringLiteral("Sign in to your account and access AI-powered tools, smart classes, "
                                                "and a world of knowledge."),
                                 showcase, new EduIllustration(false));
    return split(brand, [&](QVBoxLayout* c) { c->addWidget(form(true)); });
}

QWidget* SignInPage::form(bool wide) {
    // Holds wide by reference, so it must run before form() returns: the direct call at the end
    // does so, and sideMargins() has to.
    auto fill = [&](QVBoxLayout* c) {
        if (wide) {
            auto* header = new QHBoxLayout;
            header->setSpacing(12);
            auto* titles = new QVBoxLayout;
            titles->setSpacing(0);
            titles->addWidget(twoPart(QStringLiteral("Sign in to "), QStringLiteral("Quorvin"), 26, 800, Qt::AlignLeft));
            titles->addSpacing(6);
            titles->addWidget(new ui::Label(QStringLiteral("Enter your credentials to continue"),
                                            authkit::text(14.5, 400, authkit::muted)));
            header->addLayout(titles, 1);
            header->addWidget(new SafeSecureBadge, 0, Qt::AlignTop);
            c->addLayout(header);
            gap(c, 26);
            // There is one social_ widget, so it goes in one place per layout: here when wide,
            // after the phone and e-mail buttons when narrow.
            c->addWidget(social_);
            gap(c, 22);
            c->addWidget(new AuthDivider(QStringLiteral("or continue with email")));
            gap(c, 22);
        }
        c->addWidget(email_);
        gap(c, 18);
        auto* passwordRow = new QHBoxLayout;
        passwordRow->setSpacing(0);
        passwordRow->addWidget(caption(QStringLiteral("Password")));
        passwordRow->addStretch(1);
        passwordRow->addWidget(textLink(QStringLiteral("Forgot password?"), [] { push(QStringLiteral("/forgot-password")); }));
        c->addLayout(passwordRow);
        gap(c, 6);
        c->addWidget(password_);
        gap(c, 16);
        auto* rememberRow = new QHBoxLayout;
        rememberRow->setSpacing(0);
        rememberRow->addWidget(remember_, 0, Qt::AlignVCenter);
        rememberRow->addSpacing(8);
        rememberRow->addWidget(new ui::Label(QStringLiteral("Remember me"), authkit::text(13.5, 500, authkit::muted)));
        rememberRow->addStretch(1);
        if (wide) {
            auto* biometric = new ui::Tappable(nullptr, QAccessible::Button);
            biometric->setAccessibleName(QStringLiteral("Use biometric login"));
            biometric->setCornerRadius(6);
            biometric->setFeedbackColor(authkit::primary);
            auto* b = new QHBoxLayout(biometric);
            b->setContentsMargins(4, 2, 4, 2);
            b->setSpacing(6);
            b->addWidget(new ui::Icon(QStringLiteral("fingerprint"), 18, authkit::primary));
            b->addWidget(new ui::Label(QStringLiteral("Use biometric login"), authkit::text(13.5, 600, authkit::primary)));
            biometric->setOnTap(ui::Tappable::doNothing);
            rememberRow->addWidget(biometric);
        }
        c->addLayout(rememberRow);
        c->addWidget(bannerSlot_);
        gap(c, 24);
        c->addWidget(submit_);
        gap(c, 22);
        // When wide, social_ already stands above, so this divider introduces just the phone and
        // e-mail codes; when narrow it covers social_ too.
        c->addWidget(new AuthDivider(wide ? QStringLiteral("or sign in with") : QStringLiteral("or continue with")));
        gap(c, 18);
        auto toPhone = [] { push(QStringLiteral("/phone-login")); };
        auto toEmail = [] { push(QStringLiteral("/email-login")); };
        if (wide) {
            auto* ways = new QHBoxLayout;
            ways->setSpacing(12);
            ways->addWidget(new AuthOutlineButton(QStringLiteral("phone"), QStringLiteral("Phone Number"), toPhone));
            ways->addWidget(new AuthOutlineButton(QStringLiteral("mark_email_unread"), QStringLiteral("Email OTP"), toEmail));
            c->addLayout(ways);
        } else {
            c->addWidget(new AuthSecondaryButton(QStringLiteral("phone"), QStringLiteral("Sign in with Phone Number"), toPhone));
            gap(c, 12);
            c->addWidget(new AuthSecondaryButton(QStringLiteral("mark_email_unread"), QStringLiteral("Sign in with Email OTP"),
                                                 toEmail));
            gap(c, 18);
            c->addWidget(social_);
        }
        gap(c, 26);
        c->addWidget(new AuthLinkRow(QStringLiteral("Don't have an account?  "), QStringLiteral("Create Account"),
                                     [] { go(QStringLiteral("/sign-up")); }));
    };
    if (!wide) return sideMargins(fill);
    auto* column = new QWidget;
    auto* c = new QVBoxLayout(column);
    // Qt would otherwise apply the style's own margins and spacing, which would add to the
    // distances set with gap().
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(0);
    fill(c);
    return column;
}
