/*
 * Builds and paints the shared controls of the administration screens. Colours left unset in a
 * Look are filled in by the constructors or at painting, and most are resolved only when painted,
 * so a repaint is enough to follow the theme. The text field and the drop-down share one box
 * painter, while the button paints its own box behind a row of child widgets. Dialog bodies
 * measure themselves by width and are opened through the overlay host of the window. A list screen
 * picks its loading block, error card or content from the state of its load.
 */
#include "features/admin/presentation/widgets/admin_controls.h"

#include "core/network/list_load.h"
#include "core/theme/theme_controller.h"
#include "core/ui/accessible.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/painters.h"
#include "core/ui/progress_ring.h"
#include "core/ui/wheel.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include <algorithm>

using ui::Label;
using ui::ThemeColor;

namespace {

// A function of the theme instead of a fixed colour: it is worked out at each resolve(), so a
// field made under one theme is painted rightly under the next.
ThemeColor defaultFill() {
    return ThemeColor::from([](const ThemeData& t) { return dash::withAlpha(dash::highest(t), 0.5); });
}

// The focused border of the fields and drop-downs.
void paintFieldBox(QPainter& p, const QRectF& r, double radius, const QColor& fill, bool focused) {
    p.setRenderHint(QPainter::Antialiasing);
    // The callers inset the box by 0.8, half of the 1.6 border, so that the focused outline is not
    // cut off at the widget's edge. Both values belong together.
    if (focused)
        ui::paintRoundedRect(p, r, radius, fill, dash::accent, 1.6);
    else
        ui::paintRoundedRect(p, r, radius, fill);
}

}  // namespace

// ---- button ----

AdminButton::Look AdminButton::filled(const QColor& color) {
    Look l;
    l.fill = color;
    l.labelColor = ThemeColor(Qt::white);
    return l;
}

AdminButton::Look AdminButton::gradient() {
    Look l;
    l.gradient = true;
    l.labelColor = ThemeColor(Qt::white);
    return l;
}

// Both colours are given as functions of the theme, so a stored look is not tied to the theme it
// was made under.
AdminButton::Look AdminButton::outlined() {
    Look l;
    l.fill = ThemeColor::from([](const ThemeData& t) { return dash::surface(t); });
    l.border = ThemeColor::from([](const ThemeData& t) { return dash::divider(t); });
    return l;
}

AdminButton::Look AdminButton::text(const ui::ThemeColor& color) {
    Look l;
    l.labelColor = color;
    l.padding = QMargins(12, 10, 12, 10);
    return l;
}

// Nests the content in a widget of its own, so that icon and label can be centred as one group
// however wide the button gets.
AdminButton::AdminButton(const QString& label, const QString& icon, Look look, Action onTap, QWidget* parent)
    : Tappable(parent), look_(std::move(look)) {
    setCornerRadius(look_.radius);
    // Resolved once, here. A label colour that is not set falls back to the accent.
    setFeedbackColor(look_.labelColor.resolveOr(dash::accent));
    // An expanding button takes the width its layout offers, the others keep to their size hint;
    // the height is fixed in both cases.
    setSizePolicy(look_.expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(look_.padding);
    box->setSpacing(0);
    content_ = new QWidget(this);
    // Without this the icon and the label would receive the clicks that are meant for the button.
    content_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(content_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // icon_ stays null for a button without an icon.
    if (!icon.isEmpty()) {
        icon_ = new ui::Icon(icon, look_.iconSize, look_.iconColor.isSet() ? look_.iconColor : look_.labelColor, content_);
        row->addWidget(icon_, 0, Qt::AlignVCenter);
    }
    label_ = dashLabel(label, dash::text(look_.fontSize, look_.weight, look_.labelColor), Label::Overflow::Clip, content_);
    row->addWidget(label_, 0, Qt::AlignVCenter);
    // The equal stretches on both sides keep the content in the middle when the button is wider
    // than it.
    box->addStretch(1);
    box->addWidget(content_, 0, Qt::AlignCenter);
    box->addStretch(1);
    // Busy: a ring in the content's colour (white on the filled looks).
    setBusyRing(18, 2.2, look_.labelColor.resolveOr(Qt::white));
    // An icon-only button has an empty label and so gets an empty name here; its maker has to set
    // one, as the edit dialog does with "Close".
    setAccessibleName(label);
    setOnTap(std::move(onTap));
    dash::followTheme(this);
}

QString AdminButton::label() const { return label_->text(); }

void AdminButton::setLabel(const QString& label) {
    label_->setText(label);
    setAccessibleName(label);
}

void AdminButton::setOnTap(Action action) { Tappable::setOnTap(std::move(action)); }

void AdminButton::changeEvent(QEvent* e) {
    // The dimming of a disabled button is done in paintContent(), so the change needs a repaint to
    // be seen.
    if (e->type() == QEvent::EnabledChange) update();
    Tappable::changeEvent(e);
}

void AdminButton::paintContent(QPainter& p) {
    // Holds for what this painter draws from here on, the fill and the border.
    if (!isEnabled()) p.setOpacity(0.5);
    // Moved in by half a pixel, so that a border 1 wide falls on whole pixels: a button of 100 by
    // 40 is outlined from 0.5 to 99.5 and from 0.5 to 39.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QBrush fill = Qt::NoBrush;
    // The gradient wins over a fill colour when a look has both; with neither, the button stays
    // without a background.
    if (look_.gradient) fill = ui::brandGradient(rect());
    else if (look_.fill.isSet()) fill = look_.fill.resolve();
    // An unset border gives an invalid colour, which becomes a width of 0 below.
    const QColor border = look_.border.isSet() ? look_.border.resolve() : QColor();
    ui::paintRoundedRect(p, r, look_.radius, fill, border, border.isValid() ? look_.borderWidth : 0);
}

// ---- text field ----

AdminTextField::AdminTextField(const QString& hint, const QString& accessibleName, Look look, QWidget* parent)
    : QWidget(parent), look_(std::move(look)) {
    // Filled in before the first painting, as paintEvent() resolves the fill without asking
    // whether it is set.
    if (!look_.fill.isSet()) look_.fill = defaultFill();
    setFixedHeight(look_.height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(look_.paddingH, 0, look_.leadingIcon.isEmpty() ? look_.paddingH : 6, 0);
    row_->setSpacing(10);
    if (!look_.leadingIcon.isEmpty())
        row_->addWidget(new ui::Icon(look_.leadingIcon, 19, dash::hintColor(), this), 0, Qt::AlignVCenter);
    input_ = new AuthLineEdit(this);
    input_->setTextStyle(dash::text(look_.fontSize, 500));
    input_->setHint(hint, dash::text(look_.fontSize, 400, dash::hintColor()));
    input_->setAccessibleName(accessibleName.isEmpty() ? hint : accessibleName);
    // The input has the focus but this widget paints the border, so it has to hear of the input's
    // focus changes.
    input_->installEventFilter(this);
    row_->addWidget(input_, 1);
    // Giving the focus to the field as a whole passes it on to the input.
    setFocusProxy(input_);
    dash::followTheme(this);
}

QString AdminTextField::text() const { return input_->text(); }
void AdminTextField::setText(const QString& text) { input_->setText(text); }
QString AdminTextField::hint() const { return input_->hint(); }

void AdminTextField::setHint(const QString& hint) {
    input_->setHint(hint, dash::text(look_.fontSize, 400, dash::hintColor()));
}

void AdminTextField::setMasked(bool masked) {
    input_->setObscure(masked);
    // Only the three hints that go with masking are cleared and set again; others on the input are
    // kept. They ask the input method not to predict or store what is typed.
    Qt::InputMethodHints h = input_->inputMethodHints() & ~(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                                            Qt::ImhNoPredictiveText);
    if (masked) h |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
    input_->setInputMethodHints(h);
}

// Puts `control` at the end of the row in place of the one before; null just removes it. It must
// not be the control already there, since that one is handed to deleteLater().
void AdminTextField::setTrailing(QWidget* control) {
    if (trailing_) trailing_->deleteLater();
    trailing_ = control;
    if (control) row_->addWidget(control, 0, Qt::AlignVCenter);
    // A control sits closer to the edge, at 6; without one the right margin is the usual padding,
    // 14 by default.
    row_->setContentsMargins(look_.paddingH, 0, control ? 6 : look_.paddingH, 0);
}

bool AdminTextField::eventFilter(QObject* watched, QEvent* e) {
    if (watched == input_ && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) update();
    // The event is only watched and goes on to the input as usual.
    return QWidget::eventFilter(watched, e);
}

void AdminTextField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintFieldBox(p, QRectF(rect()).adjusted(0.8, 0.8, -0.8, -0.8), look_.radius, look_.fill.resolve(),
                  input_->hasFocus());
}

// ---- drop-down ----

AdminDropdown::AdminDropdown(const QStringList& options, const QString& accessibleName, Look look, QWidget* parent)
    : QComboBox(parent), look_(std::move(look)) {
    if (!look_.fill.isSet()) look_.fill = defaultFill();
    addItems(options);
    setAccessibleName(accessibleName);
    ui::wheelOnlyWhenFocused(this);
    setFixedHeight(look_.height);
    applyFont();
    auto& theme = ThemeController::instance();
    // A theme change needs only a repaint, because the colours are resolved while painting. A
    // change of metrics alters the font and with it the size, so it goes through applyFont().
    connect(&theme, &ThemeController::changed, this, qOverload<>(&QWidget::update));
    connect(&theme, &ThemeController::metricsChanged, this, &AdminDropdown::applyFont);
}

void AdminDropdown::setOption(const QString& option) {
    // The whole text must match, including upper and lower case. An option that is not in the list
    // leaves the current choice as it is.
    const int i = findText(option, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0) setCurrentIndex(i);
}

void AdminDropdown::applyFont() {
    const QFont f = dash::text(look_.fontSize, 600).resolve().font(currentTextScale());
    setFont(f);
    // The open list is a separate view and gets the same font, so its entries match the closed
    // box.
    if (view()) view()->setFont(f);
    // sizeHint() measures the options in this font, so the layout has to ask again.
    updateGeometry();
}

void AdminDropdown::changeEvent(QEvent* e) {
    if (e->type() == QEvent::PaletteChange) update();
    QComboBox::changeEvent(e);
}

// Measures the widest option and not the chosen one, so the box keeps its width when the choice
// changes.
QSize AdminDropdown::sizeHint() const {
    const QFontMetrics fm(font());
    int w = 0;
    for (int i = 0; i < count(); ++i) w = std::max(w, fm.horizontalAdvance(itemText(i)));
    // To the text come 14 on the left, a gap of 8, the arrow's 20 and 12 on the right, together
    // 54: a widest option of 100 asks for 154. paintEvent() leaves 52 free of text, so that option
    // fits without being cut.
    return {w + 14 + 8 + 20 + 12, look_.height};
}

// May be narrower than the text needs; paintEvent() then shortens the text with an ellipsis.
QSize AdminDropdown::minimumSizeHint() const { return {60, look_.height}; }

void AdminDropdown::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF r = QRectF(rect()).adjusted(0.8, 0.8, -0.8, -0.8);
    paintFieldBox(p, r, look_.radius, look_.fill.resolve(), hasFocus());
    const TextStyle s = dash::text(look_.fontSize, 600).resolve();
    p.setFont(font());
    p.setPen(s.color);
    // Ends 38 before the right edge, and the arrow's box starts at 34, so the text stops 4 short
    // of it.
    const QRectF textBox = QRectF(rect()).adjusted(14, 0, -38, 0);
    p.drawText(textBox, int(Qt::AlignLeft | Qt::AlignVCenter),
               QFontMetricsF(font()).elidedText(currentText(), Qt::ElideRight, textBox.width()));
    ui::paintIcon(p, QRectF(width() - 34, 0, 22, height()), u"expand_more_rounded", 20, dash::muted(currentTheme()));
}

// ---- dialogs ----

ui::Modal* showAdminDialog(QWidget* context, QWidget* content, const AdminDialogOptions& options,
                           std::function<void(const QVariant&)> onClosed) {
    // Takes over `content` in either case: without a host it is deleted, null is returned and
    // `onClosed` is not called. A caller must not use `content` after a null.
    ui::OverlayHost* host = ui::OverlayHost::of(context);
    if (!host) {
        delete content;
        return nullptr;
    }
    ui::DialogOptions o;
    // Turns the share into an alpha of 0 to 255: 0.5 gives 127.5, rounded to 128.
    o.barrierColor = QColor(0, 0, 0, int(std::round(255 * options.barrierAlpha)));
    o.maxWidth = options.maxWidth;
    // The least width is 280 unless the dialog may not be that wide: a limit of 420 gives 280, a
    // limit of 240 gives 240, so the least never exceeds the most.
    o.minWidth = std::min(280.0, options.maxWidth);
    o.insetH = options.insetH;
    o.insetV = options.insetV;
    o.background = dash::surface(currentTheme());
    o.radius = options.radius;
    o.accessibleName = options.accessibleName;
    return host->showDialog(content, o, std::move(onClosed));
}

// Null counts as not shown.
bool isInOpenDialog(const QWidget* content) { return content && ui::Modal::enclosing(content) != nullptr; }

AdminDialogBody::AdminDialogBody(double preferredWidth, QWidget* parent) : QWidget(parent), width_(preferredWidth) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Wrapped texts grow taller as the dialog gets narrower, so a layout around this widget has to
    // ask for the height at a given width.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

QSize AdminDialogBody::sizeHint() const {
    const int w = int(width_);
    // The height is the one that belongs to the preferred width. A column in which nothing depends
    // on the width gives its plain hint.
    return {w, column_->hasHeightForWidth() ? column_->heightForWidth(w) : column_->sizeHint().height()};
}

// ---- loading and error ----

QWidget* adminLoadingBlock() {
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 60, 0, 60);
    col->addWidget(new ui::ProgressRing(36, 3.5, dash::accent, w), 0, Qt::AlignCenter);
    return w;
}

AdminErrorCard::AdminErrorCard(ui::Tappable::Action onRetry, QWidget* parent) : QWidget(parent) {
    // Made without a parent and handed to the DashCard at the end, once it is filled.
    auto* inner = new QWidget;
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    col->addWidget(new ui::Icon(QStringLiteral("error_outline_rounded"), 40, dash::red, inner), 0, Qt::AlignHCenter);
    // Empty until setMessage() is called, which adminLoadContent() does right after making the
    // card.
    message_ = dashLabel(QString(), dash::text(dash::type::label, 500), Label::Overflow::Wrap, inner);
    message_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ui::setAccessibleRole(message_, QAccessible::StaticText);
    col->addWidget(message_);
    retry_ = new AdminButton(QStringLiteral("Retry"), QString(), AdminButton::filled(dash::accent), std::move(onRetry),
                             inner);
    col->addWidget(retry_, 0, Qt::AlignHCenter);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new DashCard(inner, QMargins(20, 20, 20, 20), this));
}

void AdminErrorCard::setMessage(const QString& message) { message_->setText(message); }
QString AdminErrorCard::message() const { return message_->text(); }

QWidget* adminLoadContent(const ListLoad& load, std::function<void()> retry, const std::function<QWidget*()>& loaded) {
    // Asked first, so a new attempt after a failure shows the ring even if an error were still
    // kept.
    if (load.isLoading()) return adminLoadingBlock();
    if (load.error()) {
        auto* card = new AdminErrorCard(std::move(retry));
        card->setMessage(*load.error());
        return card;
    }
    // `loaded` runs only here, so the real content is not built while loading or after an error.
    return loaded();
}
