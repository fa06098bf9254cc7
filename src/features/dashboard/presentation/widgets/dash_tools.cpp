/*
 * Implements the widgets of the tool screens: icon tiles, an error box, text boxes, buttons and
 * the dialog that holds a tool. Most of them paint their own background and leave the text to
 * child labels or editors placed by a layout. Colours are mostly resolved while painting, so such
 * widgets subscribe to theme changes; fonts and text heights are worked out ahead and must be
 * redone when the metrics change. The two boxes around an editor also watch its focus events,
 * because the focus ring is drawn by the box and not by the editor.
 */
#include "features/dashboard/presentation/widgets/dash_tools.h"

#include "core/theme/theme_controller.h"
#include "core/ui/accessible.h"
#include "core/ui/icons.h"
#include "core/ui/overlay_host.h"
#include "core/ui/painters.h"
#include "core/ui/progress_ring.h"
#include "features/dashboard/presentation/widgets/dash_style.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

using ui::Label;
using ui::ThemeColor;

// ---- gradient tile ----

DashGradientTile::DashGradientTile(const QString& icon, double side, double radius, double iconSize, QWidget* parent)
    : QWidget(parent), icon_(icon), radius_(radius), iconSize_(iconSize) {
    // A fractional side is rounded up so the widget is not smaller than asked: 43.5 gives 44.
    setFixedSize(int(std::ceil(side)), int(std::ceil(side)));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DashGradientTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    ui::paintRoundedRect(p, r, radius_, ui::brandGradient(r));
    ui::paintIcon(p, r, icon_, iconSize_, Qt::white);
}

// ---- error box ----

DashErrorBox::DashErrorBox(const QString& text, QWidget* parent) : QWidget(parent) {
    ui::setAccessibleRole(this, QAccessible::Notification);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    row->addWidget(new ui::Icon(QStringLiteral("error_outline_rounded"), 18, ThemeColor(dash::red), this), 0,
                   Qt::AlignTop);
    // The tint of 0.08 is the one paintEvent fills the box with, so the text colour is chosen
    // against the background it really has. The two values must change together.
    label_ = dashLabel(QString(), dash::text(dash::type::note, 500, dash::readableColor(dash::red, 0.08)), Label::Overflow::Wrap, this);
    // An error can be copied to send to support.
    label_->setSelectable(true);
    row->addWidget(label_, 1);
    // Runs last because it needs label_; it fills the label and the accessible name together, so
    // the two hold the same text.
    setText(text);
}

void DashErrorBox::setText(const QString& text) {
    label_->setText(text);
    setAccessibleName(text);
}

QString DashErrorBox::text() const { return label_->text(); }

void DashErrorBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ui::paintRoundedRect(p, QRectF(rect()), 12, dash::withAlpha(dash::red, 0.08), dash::withAlpha(dash::red, 0.3), 1);
}

void DashErrorBox::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The constructor has already set the role and the name by the time the box is shown. Each
    // show event announces the box again.
    ui::announce(this);
}

// ---- text box ----

DashFilledField::DashFilledField(QWidget* editor, const ui::ThemeTextStyle& text, Look look,
                                 std::function<void(const QFont&)> fontSet, QWidget* parent)
    : QWidget(parent), editor_(editor), text_(text), look_(std::move(look)), fontSet_(std::move(fontSet)) {
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(look_.padding);
    box->addWidget(editor_);
    QPalette pal = editor_->palette();
    // The editor would otherwise cover the fill that paintEvent draws behind it.
    pal.setBrush(QPalette::Base, Qt::transparent);
    editor_->setPalette(pal);
    editor_->installEventFilter(this);
    // Giving the focus to the box puts it on the editor, so callers needn't reach for the inner
    // widget.
    setFocusProxy(editor_);
    applyFont();
    dash::followTheme(this);
    // followTheme repaints and updates the geometry, but the editor holds a font already scaled,
    // so that has to be set afresh.
    connect(&ThemeController::instance(), &ThemeController::metricsChanged, this, [this] { applyFont(); });
}

void DashFilledField::applyFont() {
    const QFont f = text_.resolve().font(currentTextScale());
    editor_->setFont(f);
    // The callback gets the same scaled font after the editor has it, once during construction and
    // again on each metrics change, so whatever it derives from the font stays in step.
    if (fontSet_) fontSet_(f);
}

bool DashFilledField::eventFilter(QObject* watched, QEvent* e) {
    // A focus change in the editor repaints the editor, not this box, so the ring would stay stale
    // without this update. The event is passed on, not consumed.
    if (watched == editor_ && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) update();
    return QWidget::eventFilter(watched, e);
}

void DashFilledField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    if (look_.border.isSet())
        dash::paintBox(p, r.adjusted(0.5, 0.5, -0.5, -0.5), look_.radius, look_.fill.resolve(), look_.border.resolve());
    else
        ui::paintRoundedRect(p, r, look_.radius, look_.fill.resolve());
    if (editor_->hasFocus())
        ui::paintRoundedRect(p, r.adjusted(1, 1, -1, -1), look_.focusRadius, Qt::NoBrush, dash::accent, 2);
}

namespace {
// The room around the text on all four sides. Measuring, the minimum size and the placing of the
// view share it; if they differed, the text would be cut off or leave a gap.
constexpr int kTextPad = 14;
}

DashTextBox::DashTextBox(double size, double lineHeight, double radius, int maxHeight, QWidget* parent)
    : QWidget(parent), size_(size), lineHeight_(lineHeight), radius_(radius), maxHeight_(maxHeight) {
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The height follows from how the text wraps, so layouts have to ask heightForWidth.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // No layout of its own: the layout above must ask this box, not a layout
    // without height-for-width, how tall it is at a width.
    view_ = new QTextEdit(this);
    view_->setReadOnly(true);
    view_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Tab moves on to the next widget and is not taken by the text view.
    view_->setTabChangesFocus(true);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A maxHeight of zero or less means no limit: the box grows with its text and needs no scroll
    // bar.
    view_->setVerticalScrollBarPolicy(maxHeight_ > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    view_->setLineWrapMode(QTextEdit::WidgetWidth);
    // Qt's own document margin would add to kTextPad and make the wrapping width differ from the
    // one the box reckons with.
    view_->document()->setDocumentMargin(0);
    view_->viewport()->setAutoFillBackground(false);
    view_->setAutoFillBackground(false);
    view_->setAttribute(Qt::WA_TranslucentBackground);
    view_->installEventFilter(this);
    // Read as text, not as a field to type in.
    ui::setAccessibleRole(view_, QAccessible::StaticText);
    auto& theme = ThemeController::instance();
    connect(&theme, &ThemeController::changed, this, &DashTextBox::recolour);
    connect(&theme, &ThemeController::metricsChanged, this, &DashTextBox::relayout);
    // The signals report later changes, so the first colours and line heights are set by hand.
    recolour();
    relayout();
}

void DashTextBox::setText(const QString& text) {
    text_ = text;
    view_->setAccessibleName(text);
    view_->setPlainText(text);
    // setPlainText replaces the document's blocks, so the line height must be put on the new ones
    // and the box measured again.
    relayout();
}

void DashTextBox::recolour() {
    QPalette pal = view_->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, dash::text(size_).resolve().color);
    view_->setPalette(pal);
    update();
}

void DashTextBox::relayout() {
    const double scale = currentTextScale();
    const QFont font = dash::text(size_).resolve().font(scale);
    view_->document()->setDefaultFont(font);
    view_->setFont(font);
    QTextCursor cursor(view_->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat block;
    block.setLineHeight(size_ * lineHeight_ * scale, QTextBlockFormat::FixedHeight);
    // Merging changes the line height and keeps the blocks' other properties.
    cursor.mergeBlockFormat(block);
    // The cached height belongs to the former text or font, and updateGeometry makes the layout
    // ask again, so the cache is reset first.
    cachedWidth_ = -1;
    updateGeometry();
    update();
}

int DashTextBox::textHeightAt(int width) const {
    if (width == cachedWidth_) return cachedHeight_;
    // The measuring is done on a copy: setting a text width on the view's own document would
    // rewrap the text on screen while a layout is merely trying out widths. Copying and laying out
    // is costly, so the last width's height is kept.
    std::unique_ptr<QTextDocument> doc(view_->document()->clone());
    // Qt takes a negative text width as no wrapping, so a box narrower than its padding is
    // measured at 1 pixel.
    doc->setTextWidth(std::max(1, width));
    cachedWidth_ = width;
    cachedHeight_ = int(std::ceil(doc->documentLayout()->documentSize().height()));
    return cachedHeight_;
}

int DashTextBox::heightForWidth(int width) const {
    // At a width of 320 the text wraps at 292. Text 100 high makes the box 128, or 90 if maxHeight
    // is 90, and the view then scrolls.
    const int inner = textHeightAt(width - 2 * kTextPad) + 2 * kTextPad;
    return maxHeight_ > 0 ? std::min(inner, maxHeight_) : inner;
}

QSize DashTextBox::sizeHint() const { return {320, heightForWidth(320)}; }

// At least 68 wide, and no more than 48 high even for a long text, so a layout short of room may
// squeeze the box.
QSize DashTextBox::minimumSizeHint() const { return {2 * kTextPad + 40, std::min(heightForWidth(320), 2 * kTextPad + 20)}; }

void DashTextBox::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // With no layout in the box the view has to be placed by hand on every resize.
    view_->setGeometry(rect().adjusted(kTextPad, kTextPad, -kTextPad, -kTextPad));
}

void DashTextBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    ui::paintRoundedRect(p, r, radius_, dash::withAlpha(dash::highest(currentTheme()), 0.5));
    // The ring appears when the view has the focus and its policy lets Tab reach it.
    if (view_->hasFocus() && (view_->focusPolicy() & Qt::TabFocus))
        ui::paintFocusRing(p, r, radius_, ui::focusRingColor(currentTheme()));
}

bool DashTextBox::eventFilter(QObject* watched, QEvent* e) {
    if (watched == view_ && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut)) update();
    return QWidget::eventFilter(watched, e);
}

// ---- holdable button ----

DashHoldableButton::DashHoldableButton(QWidget* parent) : Tappable(parent) {
    // Something beside it (the dialog's busy area) shows the progress.
    setBusyLook(BusyLook::Unchanged);
}

void DashHoldableButton::setAction(Action action) { setOnTap(std::move(action)); }

// Held is the base class's busy state, so no second flag has to be kept in step with it.
void DashHoldableButton::setHeld(bool held) { setBusy(held); }

// ---- wide button ----

DashWideButton::DashWideButton(const QString& label, Action onTap, QWidget* parent) : DashHoldableButton(parent) {
    // The same radius as the painted gradient in paintContent, so the tap feedback follows the
    // button's outline.
    setCornerRadius(13);
    setFeedbackColor(Qt::white);
    setFixedHeight(50);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    label_ = dashLabel(label, dash::text(dash::type::lead, 700, ThemeColor(Qt::white)), Label::Overflow::Ellipsis, this);
    label_->setAlignment(Qt::AlignCenter);
    row->addWidget(label_);
    setAction(std::move(onTap));
}

void DashWideButton::setLabel(const QString& label) { label_->setText(label); }

QString DashWideButton::label() const { return label_->text(); }

void DashWideButton::paintContent(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    ui::paintRoundedRect(p, QRectF(rect()), 13, ui::brandGradient(QRectF(rect())));
}

// ---- tool tile ----

namespace {

struct SquareLook {
    double side, radius, iconSize;
};

// Tinted squares are 46 wide with a 24 icon; the other kind is 52 with a 26 icon. Layout, minimum
// size and painting all take their numbers from here.
SquareLook lookOf(DashToolTile::Square s) {
    return s == DashToolTile::Square::tinted ? SquareLook{46, 14, 24} : SquareLook{52, 15, 26};
}

constexpr int kTileGap = 12;

}  // namespace

DashToolTile::DashToolTile(Fields fields, Action onTap, QWidget* parent) : Tappable(parent), f_(std::move(fields)) {
    setCornerRadius(18);
    const SquareLook look = lookOf(f_.square);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(12, 12, 12, 12);
    col->setSpacing(kTileGap);
    // This stretch and the one after the label share the spare height, which keeps the square and
    // the label together in the middle of the tile.
    col->addStretch(1);
    // The square is painted in its slot.
    auto* slot = new QWidget(this);
    // squareRect finds the slot by this name, so both places must use the same one.
    slot->setObjectName(QStringLiteral("square"));
    slot->setFixedSize(int(look.side), int(look.side));
    slot->setAttribute(Qt::WA_TransparentForMouseEvents);
    col->addWidget(slot, 0, Qt::AlignHCenter);
    // A single line is shortened with an ellipsis and passes no line limit; with two or more the
    // label wraps and is given the count.
    const bool oneLine = f_.labelLines <= 1;
    label_ = dashLabel(f_.label, dash::text(f_.labelSize, 700),
                       oneLine ? Label::Overflow::Ellipsis : Label::Overflow::Wrap, this, oneLine ? 0 : f_.labelLines);
    label_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    col->addWidget(label_);
    col->addStretch(1);
    dash::followTheme(this);
    setOnTap(std::move(onTap));
}

QSize DashToolTile::sizeHint() const { return {160, 120}; }

QSize DashToolTile::minimumSizeHint() const {
    // The 24 is the two margins of 12. A tinted tile needs a width of 70, and a height of 46 + 12
    // + 24 = 82 plus the label's minimum.
    return {int(lookOf(f_.square).side) + 24, int(lookOf(f_.square).side) + kTileGap + 24 + label_->minimumSizeHint().height()};
}

QRectF DashToolTile::squareRect() const {
    // The slot is a direct child, so its geometry is already in the tile's coordinates and moves
    // with the layout. Without a slot the rectangle is empty.
    if (auto* slot = findChild<QWidget*>(QStringLiteral("square"), Qt::FindDirectChildrenOnly))
        return QRectF(slot->geometry());
    return {};
}

void DashToolTile::paintContent(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = currentTheme();
    ui::paintRoundedRect(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, dash::surface(t),
                         dash::withAlpha(dash::divider(t), 0.6), 1);
    const SquareLook look = lookOf(f_.square);
    const QRectF sq = squareRect();
    if (f_.square == Square::tinted) {
        ui::paintRoundedRect(p, sq, look.radius, dash::withAlpha(f_.color, 0.12));
        ui::paintIcon(p, sq, f_.icon, look.iconSize, f_.color);
    } else {
        ui::paintRoundedRect(p, sq, look.radius,
                             ui::linearGradient(sq, f_.color, dash::mix(f_.color, QColor(Qt::black), 0.15), ui::topLeft, ui::bottomRight));
        ui::paintIcon(p, sq, f_.icon, look.iconSize, Qt::white);
    }
}

// ---- tool dialog ----

namespace {

// The dialog's cross: an icon-only button named "Close".
class CloseButton final : public ui::Tappable {
public:
    explicit CloseButton(Action onTap, QWidget* parent) : Tappable(parent) {
        setFixedSize(36, 36);
        setCircular(true);
        setAccessibleName(QStringLiteral("Close"));
        setToolTip(QStringLiteral("Close"));
        // The cross reads the muted colour at each paint, so it has to be repainted when the theme
        // changes.
        dash::followTheme(this);
        setOnTap(std::move(onTap));
    }

protected:
    void paintContent(QPainter& p) override {
        ui::paintIcon(p, QRectF(rect()), QStringLiteral("close_rounded"), 22, dash::muted(currentTheme()));
    }
};

}  // namespace

DashToolDialog::DashToolDialog(QWidget* tile, const QString& title, QWidget* parent) : QWidget(parent) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(22, 20, 22, 22);
    col->setSpacing(16);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    // The tile is optional. Qt makes it a child of the dialog when the head row joins the column,
    // so the dialog then owns it.
    if (tile) head->addWidget(tile);
    title_ = dashLabel(title, dash::text(dash::type::sectionTitle, 700), Label::Overflow::Ellipsis, this);
    head->addWidget(title_, 1);
    // The button is a child of the dialog, so the captured pointer can't outlive what it points
    // to.
    head->addWidget(new CloseButton([this] { ui::Modal::closeWith(this); }, this));
    col->addLayout(head);
    // Starts empty below the heading, with the same spacing of 16 between its items as between the
    // heading and the body.
    body_ = new QVBoxLayout;
    body_->setSpacing(16);
    col->addLayout(body_);
}

QString DashToolDialog::title() const { return title_->text(); }

ui::Modal* DashToolDialog::open(QWidget* context, DashToolDialog* dialog) {
    ui::DialogOptions options;
    options.maxWidth = 480;
    options.radius = 24;
    // The colour is read once, at opening, not through a live theme colour.
    options.background = dash::surface(currentTheme());
    // The title serves as the dialog's spoken name, so the dialog must be given, with its title
    // set, before this call.
    options.accessibleName = dialog->title();
    return ui::OverlayHost::of(context)->showDialog(dialog, options);
}

QWidget* dashBusyArea(int height, const QString& text, QWidget* parent) {
    auto* area = new QWidget(parent);
    area->setFixedHeight(height);
    auto* col = new QVBoxLayout(area);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    // With the stretch at the end this centres the ring and the text as one group in the fixed
    // height.
    col->addStretch(1);
    col->addWidget(new ui::ProgressRing(30, 3, dash::accent, area), 0, Qt::AlignHCenter);
    auto* label = dashLabel(text, dash::text(dash::type::body, 500, dash::mutedColor()), Label::Overflow::Ellipsis, area);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    col->addWidget(label);
    col->addStretch(1);
    return area;
}
