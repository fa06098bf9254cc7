// The sign-in kit: frame pieces, fields, buttons, code input, brand panes and
// pictures, and the Google block (which, without a server, stays empty).
#include "gallery.h"

#include "features/auth/presentation/widgets/auth_widgets.h"
#include "features/auth/presentation/widgets/brand_panels.h"
#include "features/auth/presentation/widgets/google_sign_in_block.h"
#include "features/auth/presentation/widgets/otp_input.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Building the layout on w installs it there, so addWidget makes w the parent of each child and
// deleting w deletes them all. The children must therefore be new widgets, not shared with another
// row.
QWidget* row(std::initializer_list<QWidget*> children, int gap = 12) {
    auto* w = new QWidget;
    auto* box = new QHBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(gap);
    for (QWidget* c : children) box->addWidget(c);
    return w;
}

// Works as row() does, but stacks downwards and adds a margin: in a column 420 wide, the children
// get 420 - 24 - 24 = 372. A row placed in a column gets its outer margin this way.
QWidget* column(std::initializer_list<QWidget*> children, int gap = 16) {
    auto* w = new QWidget;
    auto* box = new QVBoxLayout(w);
    box->setContentsMargins(24, 24, 24, 24);
    box->setSpacing(gap);
    for (QWidget* c : children) box->addWidget(c);
    return w;
}

// Builds a new card on each call, because a widget can have only one parent and both the split
// page and the card's own entry need one. Content goes in through column(), the card's inner
// layout.
AuthFormCard* sampleCard() {
    auto* card = new AuthFormCard;
    card->column()->addWidget(new AuthField(QStringLiteral("Email address"), QStringLiteral("Enter your email address"),
                                            QStringLiteral("mail")));
    card->column()->addSpacing(18);
    card->column()->addWidget(new AuthGradientButton(QStringLiteral("Sign In"), [] {}));
    return card;
}

// A whole page at a fixed height.
QWidget* page(QWidget* w, int height) {
    // A fixed height sets minimum and maximum together, so no layout can stretch or squeeze the
    // page. The same pointer is returned, which lets the call wrap a new expression.
    w->setFixedHeight(height);
    return w;
}

// One flag drives both the field's obscure option and its icon, so the two cannot disagree: true
// gives visibility_off, false gives visibility.
QWidget* password(bool obscure) {
    AuthField::Options o;
    o.obscure = obscure;
    o.suffixIcon = obscure ? QStringLiteral("visibility_off") : QStringLiteral("visibility");
    // An empty function still counts as a handler, unlike an unset one; tapping the icon just does
    // nothing here.
    o.onSuffixTap = [] {};
    o.note = QStringLiteral("Use 8+ characters with a mix of letters, numbers & symbols");
    auto* f = new AuthField(QStringLiteral("Password"), QStringLiteral("Create a password"), QStringLiteral("lock"), o);
    // Text has to be present for the hidden and the readable variant to be compared.
    f->setText(QStringLiteral("secret&1"));
    return f;
}

}  // namespace

// An empty widget serves as content, so only the background itself is drawn.
QUORVIN_GALLERY("auth/background_narrow", 600, [] { return page(new AuthBackground(new QWidget, true, true), 360); });
QUORVIN_GALLERY("auth/background_wide", 1000, [] { return page(new AuthBackground(new QWidget, true, true), 420); });
QUORVIN_GALLERY("auth/language_switcher", 0, [] { return page(new AuthBackground(new LanguageSwitcher, false, false), 60); });
QUORVIN_GALLERY("auth/footer", 0, [] { return new AuthFooter; });
QUORVIN_GALLERY("auth/safe_secure_badge", 0, [] { return new SafeSecureBadge; });
// The largest composition: the split takes a brand panel and a sample card, and the background
// wraps them both. The pieces are built from the inside out, and page() fixes the height of the
// outermost one last.
QUORVIN_GALLERY("auth/split", 1280, [] {
    return page(new AuthBackground(new AuthSplit(new BrandPanel(new GradientHeadline(QStringLiteral("Welcome back!\nGreat learning "), QStringLiteral("continues here."), 40), QStringLiteral("Sign in to your account."), row({new BrandFeatureList, new QuoteCard(QStringLiteral("Live as if you were to die tomorrow. Learn as if you were to live forever."), QStringLiteral("— Mahatma Gandhi"))}, 28), new EduIllustration(false)), sampleCard()), true, true), 900);
});
QUORVIN_GALLERY("auth/form_card", 480, [] { return column({sampleCard()}); });
QUORVIN_GALLERY("auth/compact_scaffold", 700, [] { return page(new CompactAuthScaffold(QStringLiteral("lock"), QColor(0xFF2D4FFF), QStringLiteral("Create new password"), QStringLiteral("Your new password must be different from previously used passwords."), {new AuthGradientButton(QStringLiteral("Reset Password"), [] {})}, true), 760); });
QUORVIN_GALLERY("auth/field", 420, [] { return column({new AuthField(QStringLiteral("Full Name"), QStringLiteral("Enter your full name"), QStringLiteral("person")), password(true), password(false)}); });
// The callback searches all descendants and takes the first AuthLineEdit. The result is used
// without a null check, so the column must keep holding a field that contains one.
QUORVIN_GALLERY("auth/field_focused", 420, [] { return column({new AuthField(QStringLiteral("Email address"), QStringLiteral("Enter your email address"), QStringLiteral("mail"))}); }, [](QWidget* w) { w->findChild<AuthLineEdit*>()->setFocus(); });
// The buttons differ in their two trailing flags: the first leaves both at their defaults, the
// second passes false for both and the third passes true for the first flag.
QUORVIN_GALLERY("auth/gradient_button", 420, [] { return column({new AuthGradientButton(QStringLiteral("Sign In"), [] {}), new AuthGradientButton(QStringLiteral("Update Information"), [] {}, false, false), new AuthGradientButton(QStringLiteral("Sign In"), [] {}, true)}); });
// The second button has an empty icon name, which covers the layout with text alone.
QUORVIN_GALLERY("auth/secondary_button", 420, [] { return column({new AuthSecondaryButton(QStringLiteral("arrow_back"), QStringLiteral("Back to Login"), [] {}), new AuthSecondaryButton(QString(), QStringLiteral("View Receipt"), [] {})}); });
QUORVIN_GALLERY("auth/outline_buttons", 420, [] { return column({row({new AuthOutlineButton(QStringLiteral("phone"), QStringLiteral("Phone Number"), [] {}), new AuthOutlineButton(QStringLiteral("mail"), QStringLiteral("Email OTP"), [] {})})}); });
// The second message holds an ampersand and tags on purpose. Drawn as plain text they stay
// visible; read as rich text the tags would vanish and the word would turn bold.
QUORVIN_GALLERY("auth/error_banner", 420, [] { return column({new AuthErrorBanner(QStringLiteral("Network error — check your connection and try again.")), new AuthErrorBanner(QStringLiteral("These credentials do not match our records & <b>nothing</b> is markup."))}); });
QUORVIN_GALLERY("auth/divider", 420, [] { return column({new AuthDivider(QStringLiteral("or continue with"))}); });
// The two spaces at the end of the first text are part of the string and keep it apart from the
// link.
QUORVIN_GALLERY("auth/link_row", 420, [] { return column({new AuthLinkRow(QStringLiteral("Don't have an account?  "), QStringLiteral("Create Account"), [] {})}); });
// The empty braces pass no handler. The last argument varies from 15 to 32 to show the tick at
// several sizes.
QUORVIN_GALLERY("auth/checkbox", 0, [] { return row({new AppCheckbox(false, {}, 16), new AppCheckbox(true, {}, 16), new AppCheckbox(true, {}, 15), new AppCheckbox(true, {}, 32)}); });
QUORVIN_GALLERY("auth/social_buttons", 420, [] { return row({new SocialButton(SocialBrand::google, [] {}), new SocialButton(SocialBrand::microsoft), new SocialButton(SocialBrand::apple)}); });
// The same three buttons in a tight width: at 220, two gaps of 12 leave 196, or about 65 for each.
// Only the first has a handler.
QUORVIN_GALLERY("auth/social_buttons_narrow", 220, [] { return row({new SocialButton(SocialBrand::google, [] {}), new SocialButton(SocialBrand::microsoft), new SocialButton(SocialBrand::apple)}); });
// Takes the place of the first social button with both callbacks empty, to show how the row looks
// around the block.
QUORVIN_GALLERY("auth/google_block_row", 420, [] { return row({new GoogleSignInBlock({}, {}), new SocialButton(SocialBrand::microsoft), new SocialButton(SocialBrand::apple)}); });
// Shows a code half typed: two digits entered and the third box focused. Focus is set last so that
// it ends there whatever the text changes do to it. The index 2 needs at least three boxes.
QUORVIN_GALLERY("auth/otp_input", 420, [] { return column({new OtpInput([](const QString&) {})}); }, [](QWidget* w) { auto boxes = w->findChild<OtpInput*>()->boxes(); boxes[0]->setText(QStringLiteral("4")); boxes[1]->setText(QStringLiteral("2")); boxes[2]->setFocus(); });
// The line break and the trailing space belong to the first string; the second string carries on
// the same line in its own style.
QUORVIN_GALLERY("auth/gradient_headline", 520, [] { return column({new GradientHeadline(QStringLiteral("Welcome back!\nGreat learning "), QStringLiteral("continues here."), 40), new GradientHeadline(QStringLiteral("Verify your email\n"), QStringLiteral("to continue"), 20)}); });
// The left half of the split page on its own, with both background flags off.
QUORVIN_GALLERY("auth/brand_panel", 700, [] { return page(new AuthBackground(new BrandPanel(new GradientHeadline(QStringLiteral("Start your\njourney "), QStringLiteral("with Quorvin."), 40), QStringLiteral("Join millions of educators and learners. Create once, teach everywhere, learn globally."), row({new BrandFeatureList, new QuoteCard(QStringLiteral("The beautiful thing about learning is that nobody can take it away from you."), QStringLiteral("— B.B. King"))}, 28), new EduIllustration(false)), false, false), 900); });
QUORVIN_GALLERY("auth/simple_brand_panel", 700, [] { return page(new AuthBackground(new SimpleBrandPanel(QStringLiteral("Forgot your\n"), QStringLiteral("password?"), {new RunsText({{QStringLiteral("No worries! Enter the email address linked to your account and we'll send you a secure link to reset your password."), authkit::text(16, 400, authkit::muted, 1.5)}})}, new EnvelopeIllustration(320)), false, false), 900); });
QUORVIN_GALLERY("auth/feature_list", 420, [] { return column({new BrandFeatureList}); });
QUORVIN_GALLERY("auth/quote_card", 360, [] { return column({new QuoteCard(QStringLiteral("Live as if you were to die tomorrow. Learn as if you were to live forever."), QStringLiteral("— Mahatma Gandhi"))}); });
QUORVIN_GALLERY("auth/icon_badges", 0, [] { return row({new AuthIconBadge(QStringLiteral("mail"), 120), new AuthIconBadge(QStringLiteral("phone"), 72)}); });
// Both values of the flag, side by side.
QUORVIN_GALLERY("auth/edu_illustration", 0, [] { return row({new EduIllustration(true), new EduIllustration(false)}); });
QUORVIN_GALLERY("auth/envelope_illustration", 0, [] { return new EnvelopeIllustration(320); });
QUORVIN_GALLERY("auth/spinner", 0, [] { return row({new AuthSpinner(20, 2, QColor(0xFF2D4FFF)), new AuthSpinner(22, 2.4, QColor(0xFF6D3DF5))}); });
