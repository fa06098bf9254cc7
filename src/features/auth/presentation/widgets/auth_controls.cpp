// Fields, buttons, banner, divider, link row, checkbox and provider buttons of
// the sign-in kit.

#include "features/auth/presentation/widgets/auth_widgets.h"

#include "core/theme/theme_controller.h"
#include "core/ui/accessible.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/painters.h"
#include "core/ui/palette.h"
#include "core/ui/shadow_caster.h"
#include "features/auth/presentation/widgets/auth_internal.h"

#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>

using namespace authkit;

namespace {

// The style of the kit's inputs: the application's look, with "•" for each
// hidden character. One for all of them.
class KitInputStyle : public QProxyStyle {
public:
    // QProxyStyle takes ownership of the Fusion style it wraps.
    KitInputStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return 0x2022;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

// QWidget::setStyle() does not take ownership, so one object can serve many inputs, and since it
// is never deleted no input is left with a dead style.
QStyle* kitInputStyle() {
    static QStyle* style = new KitInputStyle;  // lives as long as the process
    return style;
}

void paintWhiteBox(QPainter& p, const QRectF& r, double radius, const QColor& border, double width) {
    p.setRenderHint(QPainter::Antialiasing);
    ui::paintRoundedRect(p, r, radius, Qt::white, border, width);
}

}  // namespace

// ---------------------------------------------------------------------------

AuthLineEdit::AuthLineEdit(QWidget* parent) : QLineEdit(parent) {
    setStyle(kitInputStyle());
    // The input has no frame of its own because the box around it in AuthField paints the border.
    setFrame(false);
    setTextMargins(0, 0, 0, 0);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    auto& theme = ThemeController::instance();
    connect(&theme, &ThemeController::changed, this, &AuthLineEdit::applyStyle);
    connect(&theme, &ThemeController::metricsChanged, this, &AuthLineEdit::applyStyle);
    applyStyle();
}

// The style is stored unresolved and resolved again in applyStyle(), which is how a theme or
// metrics change reaches an input that already exists.
void AuthLineEdit::setTextStyle(const ui::ThemeTextStyle& style) {
    textStyle_ = style;
    applyStyle();
}

// The hint is kept apart from Qt's placeholder text and painted in paintEvent(), so it can have a
// size, weight and colour other than the typed text: AuthField uses 14.5 at 400 for the hint and
// 15 at 500 for the text.
void AuthLineEdit::setHint(const QString& hint, const ui::ThemeTextStyle& style) {
    hint_ = hint;
    hintStyle_ = style;
    update();
}

void AuthLineEdit::setObscure(bool obscure) { setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal); }

// A new font can change the height of the input, so the layout is told as well as the painting.
void AuthLineEdit::applyStyle() {
    const TextStyle s = textStyle_.resolve();
    detail::styleTypedText(this, s);
    updateGeometry();
    update();
}

// Restyling happens only while the Base colour is not transparent. Without that check, a palette
// change raised by the restyling itself could start it again.
void AuthLineEdit::changeEvent(QEvent* e) {
    // The application palette changes with the theme; ours follows the kit.
    if (e->type() == QEvent::PaletteChange && palette().color(QPalette::Base) != Qt::transparent) applyStyle();
    QLineEdit::changeEvent(e);
}

void AuthLineEdit::paintEvent(QPaintEvent* e) {
    QLineEdit::paintEvent(e);
    // The hint goes with the first typed character, not with the focus, so an empty field still
    // shows it while the cursor is there.
    if (!text().isEmpty() || hint_.isEmpty()) return;
    const TextStyle s = hintStyle_.resolve();
    const QFont f = s.font(currentTextScale());
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The style's contents rectangle less the text margins is the area the line edit uses for its
    // text, so the hint starts where typing will.
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    r = r.marginsRemoved(textMargins());
    r.adjust(2, 0, -2, 0);  // the line edit's own side margin before the text
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(f);
    p.setPen(s.color);
    // A hint wider than the field ends in an ellipsis instead of being cut through a letter.
    const QString shown = QFontMetricsF(f).elidedText(hint_, Qt::ElideRight, r.width());
    p.drawText(r, int(Qt::AlignLeft | Qt::AlignVCenter), shown);
}

// ---------------------------------------------------------------------------

namespace {

// The painted box around a field's input: white, radius 15, its border
// following the input's focus.
class FieldBox : public QWidget {
public:
    // Just the rounded shape is painted, so what lies behind shows at the corners.
    FieldBox() { setAttribute(Qt::WA_NoSystemBackground); }
    // The box watches the input through an event filter and does not own it through this pointer;
    // until this call it paints as unfocused.
    void track(QLineEdit* input) {
        input_ = input;
        input->installEventFilter(this);
    }
    // The line height plus 26, but at least 48: a 19-px line gives 45 and so 48, a 23.4-px line
    // gives 49.4 and so 50. The 19 stands in until an input is tracked.
    QSize sizeHint() const override {
        const double line = input_ ? QFontMetricsF(input_->font()).height() : 19;
        return {240, std::max(48, int(std::ceil(line + 26)))};
    }
    QSize minimumSizeHint() const override { return {96, sizeHint().height()}; }

protected:
    // Focus changes alter the border, and a font change alters sizeHint(), so the first repaints
    // and the second asks for a new layout. Returning false lets the input handle the event
    // itself.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == input_ && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) update();
        if (watched == input_ && e->type() == QEvent::FontChange) updateGeometry();
        return false;
    }
    // A press on the box beside the input still leads to typing.
    void mousePressEvent(QMouseEvent*) override {
        if (input_) input_->setFocus(Qt::MouseFocusReason);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const bool focused = input_ && input_->hasFocus();
        const double w = focused ? 1.6 : 1.3;
        paintWhiteBox(p, rect(), 15, focused ? focusViolet : line, w);
    }

private:
    QLineEdit* input_ = nullptr;
};

// The eye button is named after its field ("Show confirm password"), so two
// password fields on one screen have two names.
QString suffixNameFor(const QString& icon, const QString& label) {
    const QString field = label.isEmpty() ? QStringLiteral("password") : label.toLower();
    // "visibility_off" also starts with "visibility", so it has to be tested first. With the label
    // "Confirm Password" it gives "Show confirm password", and the plain icon gives "Hide confirm
    // password".
    if (icon.startsWith(QLatin1String("visibility_off"))) return QStringLiteral("Show ") + field;
    if (icon.startsWith(QLatin1String("visibility"))) return QStringLiteral("Hide ") + field;
    // Other icons are named after themselves, so "arrow_back" is read as "arrow back"; an empty
    // icon gives an empty name.
    QString name = icon;
    return name.replace(QLatin1Char('_'), QLatin1Char(' '));
}

// These are requests to the input method, such as which on-screen keyboard to show. They do not
// validate the text, so a page still has to check what it gets.
Qt::InputMethodHints hintsFor(AuthKeyboard k) {
    switch (k) {
    case AuthKeyboard::email: return Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase;
    case AuthKeyboard::phone: return Qt::ImhDialableCharactersOnly;
    case AuthKeyboard::text: break;
    }
    return Qt::ImhNone;
}

}  // namespace

// Caption, box and note are stacked in one column. Each part is created whatever the options say,
// and the setters called at the end show or hide the optional ones, so they can also be switched
// later without rebuilding the field.
AuthField::AuthField(const QString& label, const QString& hint, const QString& icon, const Options& options,
                     QWidget* parent)
    : QWidget(parent), label_(label) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* caption = new ui::Label(label, authkit::text(13.5, 700, labelInk));
    column->addWidget(caption);
    column->addSpacing(6);

    auto* box = new FieldBox;
    box_ = box;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* lead = new ui::Icon(icon, 20, faint);
    lead->setFixedSize(48, 48);
    row->addWidget(lead, 0, Qt::AlignVCenter);
    input_ = new AuthLineEdit;
    input_->setTextStyle(authkit::text(15, 500, {}));
    input_->setHint(hint, authkit::text(14.5, 400, faint));
    input_->setAccessibleName(label);
    input_->setObscure(options.obscure);
    input_->setInputMethodHints(hintsFor(options.keyboardType) |
                                (options.obscure ? Qt::ImhHiddenText | Qt::ImhSensitiveData : Qt::ImhNone));
    row->addWidget(input_, 1);
    // The trailing button exists even without an icon; setSuffixIcon() below hides it then.
    suffix_ = new ui::Tappable(box, QAccessible::Button);
    suffix_->setCircular(true);
    suffix_->setFixedSize(48, 48);
    suffix_->setFeedbackColor(labelInk);
    suffixIcon_ = new ui::Icon(options.suffixIcon, 20, faint, suffix_);
    // The icon is a plain child with no layout around it, so its place over the 48-px button is
    // set by hand.
    suffixIcon_->setGeometry(0, 0, 48, 48);
    row->addWidget(suffix_, 0, Qt::AlignVCenter);
    // The end padding stands in for the trailing button when there is none.
    auto* end = new QWidget;
    end->setFixedWidth(16);
    // setSuffixIcon() finds the padding by this name, so the two strings must stay the same.
    end->setObjectName(QStringLiteral("fieldEndPadding"));
    row->addWidget(end);
    box->track(input_);
    column->addWidget(box);
    // Giving the focus to the field as a whole puts the cursor in its input.
    setFocusProxy(input_);

    // The gap is a widget of its own so that it can disappear together with the note.
    noteGap_ = new QWidget;
    noteGap_->setFixedHeight(5);
    column->addWidget(noteGap_);
    note_ = new ui::Label(QString(), authkit::text(12, 400, faint));
    column->addWidget(note_);

    // The setters touch the icon, the end padding, the note and its gap, so they can run only now
    // that these exist.
    setSuffixIcon(options.suffixIcon);
    setOnSuffixTap(options.onSuffixTap);
    setNote(options.note);
}

QString AuthField::text() const { return input_->text(); }
void AuthField::setText(const QString& text) { input_->setText(text); }

void AuthField::setObscure(bool obscure) {
    input_->setObscure(obscure);
    // Only the two password flags are cleared and set again; the others, such as those for an
    // e-mail keyboard, survive the toggle.
    Qt::InputMethodHints h = input_->inputMethodHints() & ~(Qt::ImhHiddenText | Qt::ImhSensitiveData);
    if (obscure) h |= Qt::ImhHiddenText | Qt::ImhSensitiveData;
    input_->setInputMethodHints(h);
}

bool AuthField::obscure() const { return input_->obscure(); }

void AuthField::setSuffixIcon(const QString& icon) {
    suffixIcon_->setIcon(icon);
    suffix_->setVisible(!icon.isEmpty());
    suffix_->setAccessibleName(suffixNameFor(icon, label_));
    // Exactly one of the two ends the row: the 48-px button when there is an icon, the 16-px
    // padding when there is none.
    if (auto* end = box_->findChild<QWidget*>(QStringLiteral("fieldEndPadding"))) end->setVisible(icon.isEmpty());
}

void AuthField::setOnSuffixTap(ui::Tappable::Action action) {
    // The field stays usable from the keyboard: the eye button follows it.
    suffix_->setOnTap(std::move(action));
}

// No value hides the note and its gap. An empty string counts as a value and keeps an empty line
// in place.
void AuthField::setNote(const std::optional<QString>& note) {
    note_->setText(note.value_or(QString()));
    note_->setVisible(note.has_value());
    noteGap_->setVisible(note.has_value());
}

std::optional<QString> AuthField::note() const {
    // isHidden() tells whether the note itself was hidden. isVisible() would also be false while
    // the page around it is not on show, and the note would then seem to be missing.
    if (note_->isHidden()) return std::nullopt;
    return note_->text();
}

// ---------------------------------------------------------------------------

AuthGradientButton::AuthGradientButton(const QString& label, Action onTap, bool loading, bool showArrow,
                                       QWidget* parent)
    : ui::Tappable(parent, QAccessible::Button), label_(label), onTap_(std::move(onTap)), loading_(loading),
      showArrow_(showArrow) {
    setFixedHeight(56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCornerRadius(15);
    setFeedbackColor(Qt::white);
    setAccessibleName(label_);
    // The radius of 15 is the same for the shadow, the tap feedback and the painted shape, so a
    // change has to be made in all three.
    ui::castShadow(this, {{withOpacity(gradientEnd, 0.40), QPointF(0, 10), 24, 0}}, 15);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(0);
    // Equal stretches before and after the content keep it centred.
    row->addStretch(1);
    content_ = new QWidget;
    auto* inner = new QHBoxLayout(content_);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    text_ = new ui::Label(label_, authkit::text(16, 700, Qt::white));
    text_->setOverflow(ui::Label::Overflow::Ellipsis);
    inner->addWidget(text_);
    arrow_ = new ui::Icon(QStringLiteral("arrow_forward"), 20, Qt::white);
    arrow_->setContentsMargins(0, 0, 0, 0);
    auto* arrowBox = new QWidget;
    auto* ab = new QHBoxLayout(arrowBox);
    ab->setContentsMargins(10, 0, 0, 0);
    ab->setSpacing(0);
    ab->addWidget(arrow_);
    // apply() looks the box up by this name. It wraps the arrow with its 10-px lead, so hiding it
    // removes the gap too.
    arrowBox->setObjectName(QStringLiteral("arrowBox"));
    inner->addWidget(arrowBox);
    row->addWidget(content_);
    row->addStretch(1);
    // While loading: the white ring instead of the label, 22 across.
    setBusyRing(22, 2.4, Qt::white);
    apply();
}

void AuthGradientButton::setLabel(const QString& label) {
    label_ = label;
    text_->setText(label);
    // The accessible name does not follow the label widget, so it is set along with it.
    setAccessibleName(label);
}

// The action is kept here and not just passed on, because apply() hands it over again after a
// change of any kind.
void AuthGradientButton::setOnTap(Action onTap) {
    onTap_ = std::move(onTap);
    apply();
}

void AuthGradientButton::setLoading(bool loading) {
    loading_ = loading;
    apply();
}

void AuthGradientButton::setShowArrow(bool showArrow) {
    showArrow_ = showArrow;
    apply();
}

// The setters and the constructor end here. The base class is named in the call on purpose: a
// plain setOnTap() would be this class's own, which calls apply() and would never return.
void AuthGradientButton::apply() {
    // Loading is the kit's busy state: no tap, and the focus stays here.
    ui::Tappable::setOnTap(onTap_);
    setBusy(loading_);
    if (auto* box = content_->findChild<QWidget*>(QStringLiteral("arrowBox"))) box->setVisible(showArrow_);
}

// Content 60 wide gives 108 and so the minimum of 120; content 100 wide gives 148. The 48 covers
// the two 16-px margins and leaves 16 spare.
QSize AuthGradientButton::sizeHint() const { return {std::max(120, content_->sizeHint().width() + 48), 56}; }
// This is narrower than most labels need, which lets a tight row shrink the button; the label then
// ends in an ellipsis.
QSize AuthGradientButton::minimumSizeHint() const { return {64, 56}; }

void AuthGradientButton::paintContent(QPainter& p) {
    const QRectF r = rect();
    ui::paintRoundedRect(p, r, 15, ui::brandGradient(r));
}

// ---------------------------------------------------------------------------

namespace {

// The centred icon-and-label row of the white buttons.
void centredRow(QWidget* host, const QString& icon, double iconSize, const QColor& iconColor, int gap,
                const QString& label, const ui::ThemeTextStyle& style) {
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(0);
    row->addStretch(1);
    // Without an icon its gap is left out too, so the label stays in the middle.
    if (!icon.isEmpty()) {
        row->addWidget(new ui::Icon(icon, iconSize, iconColor));
        row->addSpacing(gap);
    }
    auto* text = new ui::Label(label, style);
    text->setOverflow(ui::Label::Overflow::Ellipsis);
    row->addWidget(text);
    row->addStretch(1);
}

}  // namespace

AuthSecondaryButton::AuthSecondaryButton(const QString& icon, const QString& label, Action onTap, QWidget* parent)
    : ui::Tappable(parent, QAccessible::Button), label_(label) {
    setFixedHeight(54);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCornerRadius(15);
    setFeedbackColor(labelInk);
    setAccessibleName(label);
    centredRow(this, icon, 19, labelInk, 10, label, authkit::text(15, 700, labelInk));
    setOnTap(std::move(onTap));
}

// The width comes from QWidget's own hint, which asks the layout made by centredRow(); the height
// stays at the fixed 54.
QSize AuthSecondaryButton::sizeHint() const { return {QWidget::sizeHint().width(), 54}; }

void AuthSecondaryButton::paintContent(QPainter& p) { paintWhiteBox(p, rect(), 15, line, 1.3); }

AuthOutlineButton::AuthOutlineButton(const QString& icon, const QString& label, Action onTap, QWidget* parent)
    : ui::Tappable(parent, QAccessible::Button), label_(label) {
    setFixedHeight(52);
    // An equal share of the row that holds it.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    setCornerRadius(14);
    setFeedbackColor(labelInk);
    setAccessibleName(label);
    centredRow(this, icon, 19, muted, 9, label, authkit::text(14.5, 600, {}));
    setOnTap(std::move(onTap));
}

QSize AuthOutlineButton::sizeHint() const { return {QWidget::sizeHint().width(), 52}; }

void AuthOutlineButton::paintContent(QPainter& p) { paintWhiteBox(p, rect(), 14, line, 1.3); }

// ---------------------------------------------------------------------------

AuthErrorBanner::AuthErrorBanner(const QString& message, QWidget* parent) : QWidget(parent), message_(message) {
    setAttribute(Qt::WA_NoSystemBackground);
    ui::setAccessibleRole(this, QAccessible::Notification);
    setAccessibleName(ui::spokenText(message));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(0);
    row->addWidget(new ui::Icon(QStringLiteral("error_outline"), 19, danger), 0, Qt::AlignVCenter);
    row->addSpacing(10);
    // The red itself reads at 3.2:1 on the banner's tint: the text takes the
    // nearest darker red that reads.
    static const QColor text = ui::readableOn(danger, palette::signin::errorFill, 4.6);
    text_ = new ui::Label(message, authkit::text(13.5, 600, text));
    text_->setOverflow(ui::Label::Overflow::Wrap);
    // An error can be copied to send to support.
    text_->setSelectable(true);
    // A banner shows a few lines; a server's message can be any length.
    text_->setMaxLines(8);
    row->addWidget(text_, 1);
}

void AuthErrorBanner::setMessage(const QString& message) {
    // Setting the same text again does nothing, so a screen reader does not hear it twice.
    if (message == message_) return;
    message_ = message;
    text_->setText(message);
    setAccessibleName(ui::spokenText(message));
    // A hidden banner stays silent here, because showEvent() announces it when it appears.
    if (isVisible()) ui::announce(this);
}

void AuthErrorBanner::showEvent(QShowEvent*) { ui::announce(this); }

// Fill and border are 8% and 30% opaque, so the surface behind the banner shows through.
void AuthErrorBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ui::paintRoundedRect(p, rect(), 13, withOpacity(danger, 0.08), withOpacity(danger, 0.30), 1);
}

// ---------------------------------------------------------------------------

namespace {

class HairLine : public QWidget {
public:
    HairLine() {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette::signin::dividerLine);
    }
};

}  // namespace

AuthDivider::AuthDivider(const QString& words, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Both lines have a stretch of 1, which keeps the words centred: in a width of 300 with words
    // 60 wide, the two 16-px gaps leave 104 for each line.
    row->addWidget(new HairLine, 1, Qt::AlignVCenter);
    row->addSpacing(16);
    row->addWidget(new ui::Label(words, authkit::text(13.5, 400, faint)));
    row->addSpacing(16);
    row->addWidget(new HairLine, 1, Qt::AlignVCenter);
}

// Only the link takes taps, the lead is plain text. The layout puts no space between them, so a
// space has to be part of one of the texts.
AuthLinkRow::AuthLinkRow(const QString& lead, const QString& linkText, ui::Tappable::Action onTap, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    row->addWidget(new ui::Label(lead, authkit::text(14.5, 400, muted)));
    link_ = new ui::Tappable(this, QAccessible::Link);
    link_->setCornerRadius(4);
    link_->setFeedbackColor(primary);
    link_->setAccessibleName(linkText);
    auto* l = new QHBoxLayout(link_);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new ui::Label(linkText, authkit::text(14.5, 700, primary)));
    link_->setOnTap(std::move(onTap));
    row->addWidget(link_);
    row->addStretch(1);
}

// ---------------------------------------------------------------------------

AppCheckbox::AppCheckbox(bool value, ChangeHandler onChanged, double size, QWidget* parent)
    : ui::Tappable(parent, QAccessible::CheckBox), value_(value), onChanged_(std::move(onChanged)), size_(size),
      progress_(value ? 1 : 0), anim_(new QVariantAnimation(this)) {
    // A widget has whole pixels, so a size of 19.5 gets a square of 20, while paintContent() still
    // draws at 19.5.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setCornerRadius(5);
    setFeedbackColor(primary);
    setChecked(value);
    anim_->setDuration(animationMs);
    anim_->setEasingCurve(QEasingCurve::OutCubic);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toDouble();
        update();
    });
    // The whole square takes the tap, also where it is transparent.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // A tap only reports the wanted value; the box changes when the owner answers with setValue().
    // An owner that ignores the call leaves it as it was. The handler is read at the time of the
    // tap, so setOnChanged() needs no new tap action.
    ui::Tappable::setOnTap([this] {
        if (onChanged_) onChanged_(!value_);
    });
}

void AppCheckbox::setOnChanged(ChangeHandler onChanged) { onChanged_ = std::move(onChanged); }

void AppCheckbox::setValue(bool value) {
    if (value == value_) return;
    value_ = value;
    setChecked(value);
    anim_->stop();
    // The run starts from what is on screen, not from the far end: unticked at 0.6, the box fades
    // from 0.6 to 0 without a jump.
    anim_->setStartValue(progress_);
    anim_->setEndValue(value ? 1.0 : 0.0);
    anim_->start();
}

QSize AppCheckbox::sizeHint() const { return {int(std::ceil(size_)), int(std::ceil(size_))}; }

void AppCheckbox::paintContent(QPainter& p) {
    const double t = std::clamp(progress_, 0.0, 1.0);
    const QRectF r(0, 0, size_, size_);
    const double bw = 1.4;
    // The 1.4-px border lies inside the square.
    ui::paintRoundedRect(p, r, 5, ui::mix(Qt::white, primary, t), ui::mix(palette::signin::checkBorder, primary, t), bw);
    // The tick fades in with the fill, and at 0 it is not painted at all. At a size of 20 the icon
    // is 14.4 across.
    if (t > 0) {
        p.save();
        p.setOpacity(t);
        ui::paintIcon(p, r, u"check", 0.72 * size_, Qt::white);
        p.restore();
    }
}

// ---------------------------------------------------------------------------

QString socialBrandLabel(SocialBrand brand) {
    switch (brand) {
    case SocialBrand::google: return QStringLiteral("Google");
    case SocialBrand::microsoft: return QStringLiteral("Microsoft");
    case SocialBrand::apple: return QStringLiteral("Apple");
    }
    // Reached only by a value outside the enum, which gets an empty label.
    return {};
}

void paintGoogleMark(QPainter& p, const QSizeF& size) {
    const double w = size.width(), h = size.height();
    const double s = 0.22 * w;
    // A pen draws half its width to each side of the path, so the circle is smaller by one stroke:
    // at a width of 18 the stroke is 3.96 and the circle 14.04, and the ring just touches the
    // edges.
    const double d = w - s;
    const QRectF circle(w / 2 - d / 2, h / 2 - d / 2, d, d);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    struct Arc {
        QColor color;
        double start, sweep;  // degrees, clockwise on screen
    };
    // Each arc starts where the one before it ends, at -45, 50, 130 and 210, and the last stops at
    // 285. The 30 degrees from there to 315 stay open at the upper right. drawArc() counts in
    // sixteenths of a degree, so a sweep of 95 becomes -1520.
    for (const Arc& a : {Arc{palette::mark::googleBlue, -45, 95}, Arc{palette::mark::googleGreen, 50, 80},
                         Arc{palette::mark::googleYellow, 130, 80}, Arc{palette::mark::googleRed, 210, 75}}) {
        // Flat caps keep the colours from running over each other where two arcs meet.
        p.setPen(QPen(a.color, s, Qt::SolidLine, Qt::FlatCap));
        // Qt turns counter-clockwise.
        p.drawArc(circle, int(std::lround(-a.start * 16)), int(std::lround(-a.sweep * 16)));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(palette::mark::googleBlue);
    // The crossbar runs from the centre to the right edge and is as thick as the ring.
    p.drawRect(QRectF(QPointF(w / 2, h / 2 - s / 2), QPointF(w, h / 2 + s / 2)));
    p.restore();
}

void paintMicrosoftMark(QPainter& p, const QSizeF& size) {
    const double w = size.width();
    // At a width of 18 the gap is 1.08 and each square 8.46, which adds up to 18 again. Only the
    // width is used, so the mark comes out square whatever the height.
    const double g = 0.06 * w;
    const double t = (w - g) / 2;
    p.save();
    p.setPen(Qt::NoPen);
    p.fillRect(QRectF(0, 0, t, t), palette::mark::microsoftRed);
    p.fillRect(QRectF(t + g, 0, t, t), palette::mark::microsoftGreen);
    p.fillRect(QRectF(0, t + g, t, t), palette::mark::microsoftBlue);
    p.fillRect(QRectF(t + g, t + g, t, t), palette::mark::microsoftYellow);
    p.restore();
}

BrandGlyph::BrandGlyph(SocialBrand brand, QWidget* parent) : QWidget(parent), brand_(brand) {
    setFixedSize(18, 18);
    // Taps pass through the mark to the button beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BrandGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    switch (brand_) {
    case SocialBrand::google: paintGoogleMark(p, size()); break;
    case SocialBrand::microsoft: paintMicrosoftMark(p, size()); break;
    case SocialBrand::apple: ui::paintIcon(p, rect(), u"apple", 20, palette::mark::apple); break;
    }
}

SocialButton::SocialButton(SocialBrand brand, Action onTap, QWidget* parent)
    : ui::Tappable(parent, QAccessible::Button), brand_(brand) {
    setFixedHeight(52);
    // The label's length does not count towards the width, and the stretch of 1 shares the row
    // evenly: three such buttons in 300 px without spacing get 100 each.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    setCornerRadius(14);
    setFeedbackColor(labelInk);
    setAccessibleName(socialBrandLabel(brand));
    glyph_ = new BrandGlyph(brand, this);
    label_ = new ui::Label(socialBrandLabel(brand), authkit::text(13.5, 600, {}), this);
    label_->setOverflow(ui::Label::Overflow::Ellipsis);
    setOnTap(std::move(onTap));
    // A change of text size alters the label without resizing the button, so resizeEvent() alone
    // would leave it in its old place.
    connect(&ThemeController::instance(), &ThemeController::metricsChanged, this, &SocialButton::place);
}

// The parts are 8 px at each side, the 18-px mark, a 7-px gap and the label. The minimum below
// leaves the label 12 px, 53 in all.
QSize SocialButton::sizeHint() const { return {16 + 18 + 7 + label_->sizeHint().width(), 52}; }
QSize SocialButton::minimumSizeHint() const { return {16 + 18 + 7 + 12, 52}; }

// Mark and label are placed by hand, centred as a pair when they fit. At a width of 120 with a
// label of 60, 104 px are available and 85 needed, so the mark starts at 17 and the label at 42.
// At a width of 80 only 64 are available: the mark starts at 8 and the label is cut to 39, where
// it ends in an ellipsis.
void SocialButton::place() {
    const int avail = std::max(0, width() - 16);
    const int labelNatural = label_->sizeHint().width();
    const int natural = 18 + 7 + labelNatural;
    const int labelWidth = natural <= avail ? labelNatural : std::max(0, avail - 25);
    const int x0 = natural <= avail ? 8 + (avail - natural) / 2 : 8;
    const int lh = label_->sizeHint().height();
    glyph_->move(x0, (height() - 18) / 2);
    label_->setGeometry(x0 + 25, (height() - lh) / 2, labelWidth, lh);
}

void SocialButton::resizeEvent(QResizeEvent* e) {
    ui::Tappable::resizeEvent(e);
    place();
}

void SocialButton::paintContent(QPainter& p) { paintWhiteBox(p, rect(), 14, line, 1.3); }
