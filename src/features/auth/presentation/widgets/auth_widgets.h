#pragma once

#include "core/ui/progress_ring.h"
#include "core/ui/tappable.h"
#include "features/auth/presentation/widgets/auth_style.h"

#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;
class QVBoxLayout;
class QScrollArea;
class AuthFormCard;

namespace ui {
class Icon;
class Label;
}  // namespace ui

// The sign-in kit: the pieces every sign-in, status and onboarding screen is
// made of. Each piece is built from its parameters; the dynamic ones have
// setters the owning screen calls from its apply(). Actions are the screen's
// callbacks.

// Two panes from a window width of 1000 on.
inline constexpr int wideAuthBreakpoint = 1000;
bool isWideAuthWidth(int windowWidth);
// The width of the window `context` is shown in (the widget itself when it is
// a window) is 1000 or more.
bool isWideAuth(const QWidget* context);

// A transparent, frameless vertical scroll view around `content`: padded by
// `padding`, the content centred and at most `maxWidth` wide (0: any), and
// centred vertically too when `centre` and the view is taller than it.
QScrollArea* authScrollView(QWidget* content, const QMargins& padding, int maxWidth, bool centre);

// The sign-in kit's name for the shared progress ring.
using AuthSpinner = ui::ProgressRing;

// ---------------------------------------------------------------------------
// Page frame

class LanguageSwitcher;
class AuthFooter;

// The page of every sign-in screen: a light diagonal gradient with two soft
// discs, the child over the whole area, and in wide windows (isWideAuth) the
// language chip at the top right and the terms line at the bottom when asked.
class AuthBackground : public QWidget {
    Q_OBJECT
public:
    AuthBackground(QWidget* child, bool showLanguage, bool showFooter, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    // Puts `child` in place of the current one and hands the old one back
    // without a parent (the caller owns it then; null when there was none).
    QWidget* setChild(QWidget* child);

    bool showLanguage() const { return showLanguage_; }
    bool showFooter() const { return showFooter_; }

    // The gradient and discs of a page of `size`, as drawn under the child
    // (the language chip blurs it).
    static void paintBackdrop(QPainter& p, const QSizeF& size);
    // Times the backdrop has been drawn into the picture the paints copy
    // from: once per size, pixel ratio, target format and theme.
    int backdropRenders() const { return backdropRenders_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void place();

    QPointer<QWidget> child_;
    bool showLanguage_, showFooter_;
    LanguageSwitcher* language_;
    AuthFooter* footer_;
    bool wide_ = false;
    QImage backdrop_;
    int backdropRenders_ = 0;
};

// A frosted chip: what lies behind it blurred (Gaussian, sigma 12), then
// white at 70 % with a white border at 80 %, radius 14.
class GlassChip : public QWidget {
    Q_OBJECT
public:
    explicit GlassChip(QWidget* child, const QMargins& padding = QMargins(16, 11, 16, 11), QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage blurredBackdrop(const QRect& inPage, const QSize& pageSize, qreal dpr);

    QImage cache_;
    QString cacheKey_;
};

// "English" with a language icon and a down arrow, on a glass chip. No action.
class LanguageSwitcher : public GlassChip {
    Q_OBJECT
public:
    explicit LanguageSwitcher(QWidget* parent = nullptr);
};

// "By continuing, you agree to our Terms of Service  and  Privacy Policy"
// behind a shield; the blue words are text only.
class AuthFooter : public QWidget {
    Q_OBJECT
public:
    explicit AuthFooter(QWidget* parent = nullptr);
};

// "Safe & Secure" over "Your data is protected", beside a shield tile.
class SafeSecureBadge : public QWidget {
    Q_OBJECT
public:
    explicit SafeSecureBadge(QWidget* parent = nullptr);
};

// The two-pane layout of wide windows: the brand pane (flex 6) and, centred
// in a vertical scroll view padded 48 / 80, the form card at most 480 wide
// (flex 5).
class AuthSplit : public QWidget {
    Q_OBJECT
public:
    AuthSplit(QWidget* brand, AuthFormCard* card, QWidget* parent = nullptr);
    QWidget* brand() const { return brand_; }
    AuthFormCard* card() const { return card_; }
    QScrollArea* cardScroll() const { return scroll_; }

private:
    QWidget* brand_;
    AuthFormCard* card_;
    QScrollArea* scroll_;
};

// The white form card: radius 28, padding 40, a soft blue shadow. The screen
// fills column() (spacing 0: add the gaps the layout names).
class AuthFormCard : public QWidget {
    Q_OBJECT
public:
    explicit AuthFormCard(QWidget* parent = nullptr);
    QVBoxLayout* column() const { return column_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QVBoxLayout* column_;
};

// The centred single-card page (password reset, reset success): the logo, and
// a card with an optional "Back" link, an icon tile, the title, the message
// and the children, stretched to the card's width.
class CompactAuthScaffold : public QWidget {
    Q_OBJECT
public:
    CompactAuthScaffold(const QString& icon, const QColor& color, const QString& title, const QString& message,
                        const QList<QWidget*>& children, bool showBack,
                        ui::Tappable::Action onBack = {}, QWidget* parent = nullptr);

    AuthBackground* background() const { return background_; }
    // The card's column; the children follow the message in it.
    QVBoxLayout* content() const { return content_; }
    // The "Back" link; null when showBack is false.
    ui::Tappable* backLink() const { return back_; }

private:
    AuthBackground* background_;
    QVBoxLayout* content_;
    ui::Tappable* back_ = nullptr;
    ui::Tappable::Action onBack_;
};

// ---------------------------------------------------------------------------
// Fields

// What on-screen keyboards are told to offer (filters nothing).
enum class AuthKeyboard { text, email, phone };

// The kit's single-line text input: frameless (its box is painted by the
// owner), "•" for hidden text, and a hint in its own style.
class AuthLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit AuthLineEdit(QWidget* parent = nullptr);

    void setTextStyle(const ui::ThemeTextStyle& style);
    void setHint(const QString& hint, const ui::ThemeTextStyle& style);
    QString hint() const { return hint_; }
    // Hidden text shows "•" per character.
    void setObscure(bool obscure);
    bool obscure() const { return echoMode() == QLineEdit::Password; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void applyStyle();

    ui::ThemeTextStyle textStyle_;
    QString hint_;
    ui::ThemeTextStyle hintStyle_;
};

// A labelled text field: the label, the input (leading icon, optional
// trailing icon button), and an optional note below. The field owns its
// input; the screen reads text() when an action runs. The input's accessible
// name is the label.
class AuthField : public QWidget {
    Q_OBJECT
public:
    // Every member has its own initialiser, so naming only some is no warning.
    struct Options {
        bool obscure = false;
        QString suffixIcon = {};                // empty: no trailing button
        ui::Tappable::Action onSuffixTap = {};  // the trailing button's press
        AuthKeyboard keyboardType = AuthKeyboard::text;
        std::optional<QString> note = {};
    };

    AuthField(const QString& label, const QString& hint, const QString& icon, const Options& options,
              QWidget* parent = nullptr);
    AuthField(const QString& label, const QString& hint, const QString& icon, QWidget* parent = nullptr)
        : AuthField(label, hint, icon, Options{}, parent) {}

    AuthLineEdit* input() const { return input_; }
    QString text() const;
    void setText(const QString& text);
    QString label() const { return label_; }

    void setObscure(bool obscure);
    bool obscure() const;
    // The trailing button (empty icon: none) and its action.
    void setSuffixIcon(const QString& icon);
    void setOnSuffixTap(ui::Tappable::Action action);
    void setNote(const std::optional<QString>& note);
    std::optional<QString> note() const;
    // The input's box, for layout checks.
    QWidget* box() const { return box_; }

private:
    QString label_;
    QWidget* box_;
    AuthLineEdit* input_;
    ui::Tappable* suffix_;
    ui::Icon* suffixIcon_;
    ui::Label* note_;
    QWidget* noteGap_;
};

// ---------------------------------------------------------------------------
// Buttons

// The primary button: as wide as its parent, 56 high, brand gradient, white
// label (and a forward arrow when showArrow). Loading is the kit's busy state
// (ui::Tappable::setBusy): only a white spinner shows, it takes no tap, keeps
// the focus and says "Busy" to screen readers. Without onTap it looks the
// same and does nothing. The profile screen uses it too: keep this interface.
class AuthGradientButton : public ui::Tappable {
    Q_OBJECT
public:
    explicit AuthGradientButton(const QString& label, Action onTap = {}, bool loading = false,
                                bool showArrow = true, QWidget* parent = nullptr);

    QString label() const { return label_; }
    void setLabel(const QString& label);
    // Hides Tappable::setOnTap: the action is held back while loading.
    void setOnTap(Action onTap);
    bool loading() const { return loading_; }
    void setLoading(bool loading);
    bool showArrow() const { return showArrow_; }
    void setShowArrow(bool showArrow);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintContent(QPainter& p) override;

private:
    void apply();

    QString label_;
    Action onTap_;
    bool loading_;
    bool showArrow_;
    QWidget* content_;
    ui::Label* text_;
    ui::Icon* arrow_;
};

// The white full-width button, 54 high: optional icon, then the label.
class AuthSecondaryButton : public ui::Tappable {
    Q_OBJECT
public:
    // `icon` empty: no icon.
    AuthSecondaryButton(const QString& icon, const QString& label, Action onTap = {}, QWidget* parent = nullptr);
    QString label() const { return label_; }
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& p) override;

private:
    QString label_;
};

// The half-width white button, 52 high: takes an equal share of its row.
class AuthOutlineButton : public ui::Tappable {
    Q_OBJECT
public:
    AuthOutlineButton(const QString& icon, const QString& label, Action onTap, QWidget* parent = nullptr);
    QString label() const { return label_; }
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& p) override;

private:
    QString label_;
};

// The inline error of every sign-in form: a red outline box with an icon and
// the wrapping message. Screen readers get it as an alert.
class AuthErrorBanner : public QWidget {
    Q_OBJECT
public:
    explicit AuthErrorBanner(const QString& message, QWidget* parent = nullptr);
    QString message() const { return message_; }
    void setMessage(const QString& message);

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QString message_;
    ui::Label* text_;
};

// A line, the words, a line.
class AuthDivider : public QWidget {
    Q_OBJECT
public:
    explicit AuthDivider(const QString& text, QWidget* parent = nullptr);
};

// A centred lead-in text directly followed by a link (role Link, named by its
// text), which alone reacts.
class AuthLinkRow : public QWidget {
    Q_OBJECT
public:
    AuthLinkRow(const QString& text, const QString& linkText, ui::Tappable::Action onTap, QWidget* parent = nullptr);
    ui::Tappable* link() const { return link_; }

private:
    ui::Tappable* link_;
};

// A square checkbox that keeps no value: a tap anywhere on it calls
// onChanged(!value), and it shows a new value only when its owner sets it
// (setValue animates over 140 ms). No label: the owner places one beside it
// and gives the box its accessible name. Used by the admin table: keep this
// interface.
class AppCheckbox : public ui::Tappable {
    Q_OBJECT
public:
    using ChangeHandler = std::function<void(bool)>;
    static constexpr int animationMs = 140;

    AppCheckbox(bool value, ChangeHandler onChanged, double size, QWidget* parent = nullptr);

    bool value() const { return value_; }
    void setValue(bool value);
    void setOnChanged(ChangeHandler onChanged);
    double boxSize() const { return size_; }
    // 0: unchecked look, 1: checked look (mid-animation in between).
    double progress() const { return progress_; }

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& p) override;

private:
    bool value_;
    ChangeHandler onChanged_;
    double size_;
    double progress_;
    QVariantAnimation* anim_;
};

// ---------------------------------------------------------------------------
// Provider buttons

enum class SocialBrand { google, microsoft, apple };
// "Google", "Microsoft", "Apple".
QString socialBrandLabel(SocialBrand brand);

// A provider's mark in a square box: Google and Microsoft painted, Apple the
// icon set's apple.
class BrandGlyph : public QWidget {
    Q_OBJECT
public:
    explicit BrandGlyph(SocialBrand brand, QWidget* parent = nullptr);
    SocialBrand brand() const { return brand_; }
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    SocialBrand brand_;
};

// A provider button, 52 high, taking an equal share of its row: the mark and
// the label, cut with an ellipsis (never wrapped) when the share is narrow.
// Without onTap it neither reacts nor ripples.
class SocialButton : public ui::Tappable {
    Q_OBJECT
public:
    explicit SocialButton(SocialBrand brand, Action onTap = {}, QWidget* parent = nullptr);
    SocialBrand brand() const { return brand_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintContent(QPainter& p) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void place();

    SocialBrand brand_;
    BrandGlyph* glyph_;
    ui::Label* label_;
};

// The provider marks, painted on a w x h square (they depend only on the size).
void paintGoogleMark(QPainter& p, const QSizeF& size);
void paintMicrosoftMark(QPainter& p, const QSizeF& size);
