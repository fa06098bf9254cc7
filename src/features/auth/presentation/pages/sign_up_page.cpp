/*
 * Registers an account from the typed details, the role and the onboarding answers, then opens the
 * e-mail verification. The route's extra reaches take() from the constructor, from each show event
 * and again from submit(), so answers that arrive late still count. Button, checkbox, eye and
 * Google callbacks change state_ and then call apply(), which copies it to the widgets. The inputs
 * are made once in the constructor, and form() places them in the wide or the narrow layout.
 */
#include "features/auth/presentation/pages/sign_up_page.h"

#include "core/app/quorvin_app.h"
#include "core/router/router.h"
#include "core/ui/label.h"
#include "core/widgets/quorvin_logo.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "features/auth/presentation/widgets/brand_panels.h"
#include "features/auth/presentation/widgets/google_sign_in_block.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace authpage;

namespace {

const QString kQuote = QStringLiteral("The beautiful thing about learning is that nobody can take it away from you.");
const QString kJoin = QStringLiteral("Join Quorvin and start your learning journey");

}  // namespace

SignUpPage::SignUpPage() : AuthAdaptivePage(true, true) {
    name_ = keep(new AuthField(QStringLiteral("Full Name"), QStringLiteral("Enter your full name"), QStringLiteral("person")));
    email_ = keep(new AuthField(QStringLiteral("Email Address"), QStringLiteral("Enter your email"), QStringLiteral("mail"),
                                {.keyboardType = AuthKeyboard::email}));
    phone_ = keep(new AuthField(
        QStringLiteral("Phone Number"), QStringLiteral("e.g. 0241234567"), QStringLiteral("phone"),
        {.keyboardType = AuthKeyboard::phone,
         .note = QStringLiteral("We'll text a code to verify this number — it's how you'll sign in.")}));
    // obscure starts as true to agree with State::obscurePassword; if they differed, the first tap
    // would flip the flag and show no change. The confirmation below pairs with obscureConfirm in
    // the same way.
    password_ = keep(new AuthField(QStringLiteral("Password"), QStringLiteral("Create a password"), QStringLiteral("lock"),
                                   {.obscure = true,
                                    .onSuffixTap = [this] {
                                        state_.obscurePassword = !state_.obscurePassword;
                                        apply();
                                    },
                                    .note = QStringLiteral("Use 8+ characters with a mix of letters, numbers & symbols")}));
    confirm_ = keep(new AuthField(QStringLiteral("Confirm Password"), QStringLiteral("Confirm your password"),
                                  QStringLiteral("lock"), {.obscure = true, .onSuffixTap = [this] {
                                                               state_.obscureConfirm = !state_.obscureConfirm;
                                                               apply();
                                                           }}));
    agree_ = keep(new AppCheckbox(false, [this](bool v) {
        state_.agreed = v;
        apply();
    }, 16));
    // The visible words are a separate RunsText made in form(), so the box needs a name of its own
    // for screen readers.
    agree_->setAccessibleName(QStringLiteral("I agree to the Terms of Service and Privacy Policy"));
    banner_ = new AuthErrorBanner(QString());
    bannerSlot_ = keep(bannerSlot(banner_, 18));
    submit_ = keep(new AuthGradientButton(QStringLiteral("Create Account"), [this] { submit(); }, false, true));
    // state_.role is still the default teacher here, because take() has not run; if answers come,
    // take() sends the block their role.
    google_ = new GoogleSignInBlock(googleSignedIn, [this](const QString& message) {
        state_.error = message;
        apply();
    }, state_.role);
    social_ = keep(socialButtonsRow(google_));

    for (AuthField* f : {name_, email_, phone_, password_, confirm_})
        connect(f->input(), &QLineEdit::returnPressed, this, &SignUpPage::submit);

    // Must follow the creation of google_, on which take() calls setRole(), and comes before
    // startLayout(), so the answers are in state_ first. Without a Router the page keeps the
    // teacher role.
    if (Router* router = QuorvinApp::current().find<Router>()) take(router->extra());
    startLayout();
}

// Reads the state of this page's own route, where the constructor uses the router's extra(). With
// no Router, or no state for this page, nothing changes.
void SignUpPage::takeRouteExtra() {
    // Navigated to again, the page stays and its route may carry answers now.
    if (Router* router = QuorvinApp::current().find<Router>())
        if (const RouteState* s = router->stateOf(this)) take(s->extra);
}

// Covers a return to the page after it was hidden. An extra that changes while the page stays
// visible brings no show event, which is why submit() looks again.
void SignUpPage::showEvent(QShowEvent* e) {
    AuthAdaptivePage::showEvent(e);
    takeRouteExtra();
}

void SignUpPage::take(const std::any& extra) {
    if (state_.onboarding) return;
    // The pointer form of any_cast gives null for an empty extra or another type instead of
    // throwing, so a route without answers leaves the role as it was.
    if (const auto* data = std::any_cast<OnboardingData>(&extra)) {
        state_.onboarding = *data;
        state_.role = data->role;
        google_->setRole(state_.role);
    }
}

// The eye icon is set apart from the obscuring, so both calls must follow the same flag;
// visibility_off stands for hidden text.
void SignUpPage::apply() {
    password_->setObscure(state_.obscurePassword);
    password_->setSuffixIcon(state_.obscurePassword ? QStringLiteral("visibility_off") : QStringLiteral("visibility"));
    confirm_->setObscure(state_.obscureConfirm);
    confirm_->setSuffixIcon(state_.obscureConfirm ? QStringLiteral("visibility_off") : QStringLiteral("visibility"));
    agree_->setValue(state_.agreed);
    showError(bannerSlot_, banner_, state_.error);
    submit_->setLoading(state_.loading);
}

void SignUpPage::submit() {
    if (state_.loading) return;
    // Done before the checks and the request, so answers not yet taken from the route still decide
    // the role and the extra fields sent.
    takeRouteExtra();
    const QString name = name_->text().trimmed();
    const QString email = email_->text().trimmed();
    const QString phone = phone_->text().trimmed();
    // Both passwords are taken as typed, unlike the values above: a space counts in the comparison
    // and in the length.
    const QString password = password_->text();
    const QString confirm = confirm_->text();
    state_.error.reset();
    // The first test that fails sets the message and the rest are skipped, so their order decides
    // what the user reads. Password "abc12" with an empty confirmation reports the mismatch;
    // "abc12" in both reports the length, as 5 is below 8.
    if (name.isEmpty() || email.isEmpty() || phone.isEmpty() || password.isEmpty())
        state_.error = QStringLiteral("Please fill in all fields.");
    else if (digitCount(phone) < 9)
        state_.error = QStringLiteral("Please enter a valid phone number.");
    else if (password != confirm)
        state_.error = QStringLiteral("Passwords do not match.");
    else if (password.size() < 8)
        state_.error = QStringLiteral("Password must be at least 8 characters.");
    else if (!state_.agreed)
        state_.error = QStringLiteral("Please accept the Terms to continue.");
    if (state_.error) {
        apply();
        return;
    }
    state_.loading = true;
    apply();
    // Without onboarding an empty object is sent, so the call has the same shape in both cases;
    // the role goes separately either way.
    const Json extra = state_.onboarding ? state_.onboarding->toRegisterFields() : Json::object();
    auth_.registerAccount(name, email, password, state_.role, phone, extra, this,
                          whileShown<AppUser>(this, [this](Result<AppUser> r) {
        state_.loading = false;
        if (r.ok()) {
            // The page stays under the next one, so the button must leave its loading state now or
            // it would still be busy on return.
            apply();
            // The form stays beneath the verification, as typed.
            publish(r.value());
            push(QStringLiteral("/verify-email"));
            return;
        }
        // error was empty when the request began, so a failure without text ends with no message
        // and an idle button.
        if (auto text = failureText(r, authMessages::networkError)) state_.error = *text;
        apply();
    }));
}

QWidget* SignUpPage::buildLayout(bool wide) {
    if (!wide) {
        return narrowColumn([&](QVBoxLayout* c) {
            c->addWidget(new QuorvinLogo(46, true, false), 0, Qt::AlignHCenter);
            gap(c, 22);
            auto* title = new ui::Label(QStringLiteral("Create your account"),
                                        ui::ThemeTextStyle(&TextTheme::headlineMedium).withWeight(800).withColor(
                                            authkit::defaultText()));
            title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            c->addWidget(title);
            gap(c, 8);
            c->addWidget(centred(kJoin));
            gap(c, 28);
            c->addWidget(form(false));
            gap(c, 28);
            c->addWidget(new EduIllustration(true), 0, Qt::AlignHCenter);
        });
    }
    QWidget* showcase = brandShowcase(kQuote, QStringLiteral("— B.B. King"));
    auto* brand = new BrandPanel(
        new GradientHeadline(QStringLiteral("Start your\njourney "), QStringLiteral("with Quorvin."), 40),
        QStringLiteral("Join millions of educators and learners. Create once, teach everywhere, learn globally."),
        showcase, new EduIllustration(false));
    return split(brand, [&](QVBoxLayout* c) { c->addWidget(form(true)); });
}

QWidget* SignUpPage::form(bool wide) {
    // Keeps wide by reference, so sideMargins() has to run it before form() returns; the wide
    // branch calls it directly.
    auto fill = [&](QVBoxLayout* c) {
        if (wide) {
            c->addWidget(twoPart(QStringLiteral("Create your "), QStringLiteral("account"), 26, 800, Qt::AlignLeft));
            gap(c, 6);
            c->addWidget(new ui::Label(kJoin, authkit::text(14.5, 400, authkit::muted)));
            gap(c, 24);
            // The single social_ widget is placed once per layout: here when wide, below the
            // submit button when narrow.
            c->addWidget(social_);
            gap(c, 22);
            c->addWidget(new AuthDivider(QStringLiteral("or sign up with email")));
            gap(c, 22);
        }
        for (AuthField* f : {name_, email_, phone_, password_, confirm_}) {
            c->addWidget(f);
            gap(c, 16);
        }
        auto* agreeRow = new QHBoxLayout;
        agreeRow->setSpacing(0);
        agreeRow->addWidget(agree_, 0, Qt::AlignTop);
        agreeRow->addSpacing(10);
        const auto plain = authkit::text(13.5, 400, authkit::muted, 1.3);
        const auto strong = authkit::text(13.5, 700, authkit::primary, 1.3);
        agreeRow->addWidget(new RunsText({{QStringLiteral("I agree to the "), plain},
                                          {QStringLiteral("Terms of Service"), strong},
                                          {QStringLiteral(" and "), plain},
                                          {QStringLiteral("Privacy Policy"), strong}}),
                            1);
        c->addLayout(agreeRow);
        c->addWidget(bannerSlot_);
        gap(c, 24);
        c->addWidget(submit_);
        if (!wide) {
            gap(c, 22);
            c->addWidget(new AuthDivider(QStringLiteral("or sign up with")));
            gap(c, 18);
            c->addWidget(social_);
        }
        gap(c, 26);
        c->addWidget(new AuthLinkRow(QStringLiteral("Already have an account?  "), QStringLiteral("Login"),
                                     [] { go(QStringLiteral("/sign-in")); }));
    };
    if (!wide) return sideMargins(fill);
    auto* column = new QWidget;
    auto* c = new QVBoxLayout(column);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(0);
    fill(c);
    return column;
}
