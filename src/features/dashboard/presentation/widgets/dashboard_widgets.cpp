/*
 * Builds the shared widgets that dashboard pages are assembled from: a scrolling page frame, grids
 * that turn width into height, cards, a banner, buttons, chips and small painted parts.
 * Constructors put child widgets into Qt layouts, which makes Qt's parent tree their owner, and
 * the paint methods draw the backgrounds behind them from the current theme. Height follows width
 * through the whole stack: the grids announce height-for-width, and the page's scroll area uses it
 * to settle its scroll bar before laying out. State is small and local, such as the banner's
 * compact flag, the selected chip and a chip's blend value, and a setter that changes it also asks
 * for the repaint or new layout it needs.
 */
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include "core/responsive/responsive_helper.h"
#include "core/session/initials.h"
#include "core/theme/theme_controller.h"
#include "core/ui/accessible.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/palette.h"
#include "core/ui/reading_order.h"
#include "core/ui/shadow_caster.h"
#include "core/ui/wheel.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using ui::Label;
using ui::ThemeColor;

namespace {


// The default of 0 lines is passed on to dashLabel, which then leaves the label's own line limit
// alone.
Label* makeLabel(const QString& text, const ui::ThemeTextStyle& style, Label::Overflow overflow, QWidget* parent,
                 int maxLines = 0) {
    return dashLabel(text, style, overflow, parent, maxLines);
}

// The banner's "View My Schedule": white, radius 14, a calendar icon and the
// text in the accent.
class ScheduleButton : public ui::Tappable {
public:
    // The feedback colour is the accent because the button's face is white, where white feedback
    // would not show. The fixed size policy keeps the button at the size of its icon, text and
    // margins.
    ScheduleButton(ui::Tappable::Action onTap, QWidget* parent) : Tappable(parent) {
        setCornerRadius(14);
        setFeedbackColor(dash::accent);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(18, 13, 18, 13);
        row->setSpacing(9);
        row->addWidget(new ui::Icon(QStringLiteral("calendar_today_rounded"), 17, dash::accent, this));
        row->addWidget(makeLabel(QStringLiteral("View My Schedule"), dash::text(dash::type::label, 700, dash::accent),
                                 Label::Overflow::Clip, this));
        setOnTap(std::move(onTap));
    }

protected:
    // The radius has to equal the one given to setCornerRadius(), or the tap feedback would not
    // match the painted face.
    void paintContent(QPainter& p) override { ui::paintRoundedRect(p, rect(), 14, QColor(Qt::white)); }
};

// The circle of the empty state: the accent at 10 % with the icon.
class EmptyDisc : public QWidget {
public:
    EmptyDisc(const QString& icon, QWidget* parent) : QWidget(parent), icon_(icon) { setFixedSize(80, 80); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(dash::withAlpha(dash::accent, 0.10));
        p.drawEllipse(rect());
        ui::paintIcon(p, rect(), icon_, 38, dash::accent);
    }

private:
    QString icon_;
};

}  // namespace

ui::Label* dashLabel(const QString& text, const ui::ThemeTextStyle& style, ui::Label::Overflow overflow,
                     QWidget* parent, int maxLines) {
    auto* l = new Label(text, style, parent);
    l->setOverflow(overflow);
    // Zero or a negative count leaves the limit the label was constructed with; a positive count
    // replaces it.
    if (maxLines > 0) l->setMaxLines(maxLines);
    return l;
}

DashIconTile::DashIconTile(const QString& icon, double side, double radius, double iconSize, const QColor& color,
                           double alpha, QWidget* parent)
    : QWidget(parent), icon_(icon), radius_(radius), iconSize_(iconSize), color_(color), alpha_(alpha) {
    // Rounding up keeps a fractional side from being cut off: a side of 43.2 gives a 44 pixel
    // widget. The box and icon are then centred on the rounded size, not on the fraction.
    setFixedSize(int(std::ceil(side)), int(std::ceil(side)));
    // Clicks pass through to the widget underneath, so a tile inside a tappable parent does not
    // swallow the tap.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    dash::followTheme(this);
}

void DashIconTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    dash::paintBox(p, rect(), radius_, dash::withAlpha(color_, alpha_));
    // A colour too close to the card's (near-black on the dark theme, amber
    // on white) moves just far enough to read as an icon.
    ui::paintIcon(p, rect(), icon_, iconSize_, dash::readableColor(color_, alpha_, 3.0).resolve());
}

QWidget* dashGap(int height, QWidget* parent) {
    auto* w = new QWidget(parent);
    // The height is fixed while the width stays flexible, so in a vertical column the gap adds
    // space without dictating how wide the column is.
    w->setFixedHeight(height);
    w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return w;
}

// Stacks the items in one margin-free column and returns its container. Null entries are skipped,
// so a caller can leave out an optional item without building a different list; a skipped item
// adds no spacing either. The items become children of the container.
QWidget* dashColumn(QList<QWidget*> items, int spacing, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(spacing);
    for (QWidget* item : items)
        if (item) col->addWidget(item);
    return w;
}

// ---- page frame ----

void paintDashPageBackground(QPainter& p, const QRect& rect) {
    const QColor tint = dash::withAlpha(dash::highest(currentTheme()), 0.35);
    // Bands tile exactly only when they land on whole device pixels. Under a scale or rotation
    // their edges could fall between pixels and the translucent tint would show seams, so the area
    // is then filled in one piece.
    if (p.deviceTransform().type() > QTransform::TxTranslate) {
        p.fillRect(rect, tint);
        return;
    }
    // The raster engine hands a translucent fill of 96 rows or more to its
    // thread pool, and waking the pool costs more than the fill: the page's
    // tint goes in bands of fewer rows, whole pixels each, so nothing overlaps.
    constexpr int band = 64;
    // QRect::bottom() is the last row inside the rectangle, hence the <= and the + 1. A rectangle
    // of 150 rows from 0 has bottom 149 and is filled as rows 0-63, 64-127 and 128-149, the last
    // band being 22 high. An empty rectangle runs the loop zero times.
    for (int y = rect.top(); y <= rect.bottom(); y += band)
        p.fillRect(QRect(rect.left(), y, rect.width(), std::min(band, rect.bottom() - y + 1)), tint);
}

namespace {

// A page's scroll area. Whether the content needs the vertical bar at a new
// size is settled before the area lays itself out: left to the bar's range
// from the last size, a width where the bar comes or goes lays the content out
// once on each side of it.
class PageScrollArea final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    bool event(QEvent* e) override {
        // This must come before the base class handles the resize, because that is where the
        // content gets laid out; settling the bar afterwards would bring back the second layout.
        if (e->type() == QEvent::Resize) settleBar();
        return QScrollArea::event(e);
    }

private:
    // Predicts whether the vertical bar will be needed at the new size and changes its range only
    // when the answer differs from the present state. It gives up early when there is no content,
    // when the content is not resized with the area, or when the bar's policy is not "as needed",
    // since the prediction would not apply.
    void settleBar() {
        QWidget* content = widget();
        QScrollBar* bar = verticalScrollBar();
        if (!content || !widgetResizable() || verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded) return;
        // The size the viewport would have with no scroll bars showing, so the bar's width can be
        // subtracted below when it is in use.
        const QSize full = maximumViewportSize();
        // A layout, when there is one, answers for its widget; the size policy is asked only for
        // content without a layout.
        const bool hfw = content->layout() ? content->layout()->hasHeightForWidth() : content->sizePolicy().hasHeightForWidth();
        // Without height-for-width a change of width does not alter the content's height through
        // this route, so there is nothing to predict.
        if (!hfw) return;
        // The area measures the content at the width it has with the bar as
        // it stands, and keeps the bar while the content is taller than the
        // area: the same answer, only before the layout instead of after.
        const bool shown = bar->minimum() < bar->maximum();
        // As an example, take an area of 800 by 600 with a 12 pixel bar. With the bar showing, the
        // content is measured at 788; if it comes to 620 high the bar stays, and if it comes to
        // 590 the range is emptied. With the bar hidden it is measured at the full 800.
        const int width = full.width() - (shown ? bar->sizeHint().width() : 0);
        const int height = std::max(content->heightForWidth(width), content->minimumSizeHint().height());
        const bool needed = height > full.height();
        if (needed == shown) return;
        // The range the area is about to set; only whether it is empty counts here.
        bar->setRange(0, needed ? height - full.height() : 0);
    }
};

}  // namespace

// Wraps the content in a transparent, frameless scroll area that moves vertically. setWidget()
// hands the content to the area, which then owns it. The resizable flag and the "as needed" policy
// are also what PageScrollArea::settleBar() requires; with either changed it returns without doing
// anything.
QScrollArea* dashScrollArea(QWidget* content, QWidget* parent) {
    auto* scroll = new PageScrollArea(parent);
    ui::scrollOnly(scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    // setWidget() turns the content's own fill on; the page shows through.
    content->setAutoFillBackground(false);
    return scroll;
}

// Without an explicit top padding the page uses wideTop, which takes effect only in the wide form.
DashScaffold::DashScaffold(QList<QWidget*> children, QWidget* action, QWidget* parent)
    : DashScaffold(std::move(children), action, wideTop, parent) {}

// Builds the page from the inside out: a column holding the optional action and the children, then
// the scroll area around it, then a margin-free root layout so that the area covers the whole
// page. The padding belongs to the column, so it scrolls along with the content.
DashScaffold::DashScaffold(QList<QWidget*> children, QWidget* action, int top, QWidget* parent)
    : QWidget(parent), action_(action) {
    // Created without a parent because dashScrollArea() hands it to the scroll area, which takes
    // ownership.
    content_ = new QWidget;
    ui::markShadowHost(content_);
    column_ = new QVBoxLayout(content_);
    column_->setSpacing(0);
    if (action_) {
        column_->addWidget(action_, 0, Qt::AlignRight);
        column_->addSpacing(18);
    }
    for (QWidget* child : children)
        if (child) column_->addWidget(child);
    // The stretch takes up spare height on a page taller than its content, so the children stay
    // packed at the top instead of spreading out.
    column_->addStretch(1);
    scroll_ = dashScrollArea(content_, this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scroll_);
    // A first padding from the width the page has now; the watcher below replaces it when the
    // width changes.
    column_->setContentsMargins(paddingFor(width(), top));
    // The page's own width decides its padding, not the window's. It is read
    // on the scroll area, which fills the page: the area is resized before it
    // resizes the content, so the content is laid out once, with the new
    // padding (the page's own resize reaches a watcher only after its layout
    // has laid out the content with the old one).
    new WidthWatcher(scroll_, WidthOf::self, [this, top](int w) { column_->setContentsMargins(paddingFor(w, top)); });
    dash::followTheme(this);
}

// The requested top applies from wideFrom upwards. A narrower page gets a fixed 18 at the top and
// 16 at the sides, whatever top was passed; the bottom is 28 in both forms.
QMargins DashScaffold::paddingFor(double width, int top) {
    return width >= wideFrom ? QMargins(28, top, 28, 28) : QMargins(16, 18, 16, 28);
}

QMargins DashScaffold::padding() const { return column_->contentsMargins(); }

void DashScaffold::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintDashPageBackground(p, rect());
}

// ---- grids ----

int DashAutoGrid::columnsFor(double width, double minTileWidth) {
    // Written as a negated comparison so that NaN is caught along with zero and negative widths.
    // These and a non-finite width give one column, which keeps the division and the conversion to
    // int well defined.
    if (!(minTileWidth > 0) || !std::isfinite(width)) return 1;
    const double n = std::floor(width / minTileWidth);
    // The count stays between 1 and 6. With a minimum of 240, a width of 1000 gives 4.17 and so 4
    // columns, 200 gives 0 and is raised to 1, and 2000 gives 8 and is lowered to 6. The spacing
    // between tiles is not part of this sum, so tiles can end up slightly narrower than the
    // minimum.
    return int(std::clamp(n, 1.0, 6.0));
}

DashAutoGrid::DashAutoGrid(QList<QWidget*> children, double minTileWidth, double childAspectRatio, double spacing,
                           QWidget* parent)
    : QWidget(parent), minTileWidth_(minTileWidth), aspect_(childAspectRatio), spacing_(spacing) {
    grid_ = new DashGridLayout(this);
    // The rules hold copies of the minimum width and the aspect ratio, so they stay as they were
    // at construction. The column count is worked out anew from the width the layout passes in.
    grid_->setRules([min = minTileWidth_](int w) { return columnsFor(w, min); },
                    [a = aspect_](int) { return a; });
    for (QWidget* child : children) addTile(child);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells the parent's layout to ask for a height at a given width. Without it the grid would be
    // given a height that ignores how many rows the width leads to.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void DashAutoGrid::addTile(QWidget* tile) {
    if (tile) grid_->addWidget(tile);
}

// Uses the layout's own rule at the present width, so the answer agrees with the arrangement on
// screen once the grid has been laid out.
int DashAutoGrid::columns() const { return grid_->columnsFor(width()); }

DashColumnsGrid::DashColumnsGrid(QList<QWidget*> children, int columns, double childAspectRatio, QWidget* parent)
    : QWidget(parent), columns_(std::max(1, columns)), aspect_(childAspectRatio) {
    grid_ = new DashGridLayout(this);
    // These rules read the members through this each time they are asked, which is what lets
    // setColumns() change the arrangement without installing new rules.
    grid_->setRules([this](int) { return columns_; }, [this](int) { return aspect_; });
    for (QWidget* child : children)
        if (child) grid_->addWidget(child);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void DashColumnsGrid::setColumns(int columns, double childAspectRatio) {
    // Clamping comes before the comparison, so asking for 0 columns on a one-column grid with the
    // same ratio counts as no change and causes no new layout.
    columns = std::max(1, columns);
    if (columns == columns_ && childAspectRatio == aspect_) return;
    columns_ = columns;
    aspect_ = childAspectRatio;
    // The layout has to drop what it computed with the old rules, and the parent has to ask for
    // the height again, since a different column count changes the number of rows.
    grid_->invalidate();
    updateGeometry();
}

DashRatioRow::DashRatioRow(QList<QWidget*> panels, QList<int> flex, int gap, int minHeight, QWidget* parent)
    : QWidget(parent) {
    // Sharing out the width is left to the layout, which receives the weights, the gap and the
    // minimum height; the row itself adds only the height-for-width policy that its parent's
    // layout looks at.
    layout_ = new DashRatioLayout(std::move(flex), gap, minHeight, this);
    for (QWidget* panel : panels) layout_->addWidget(panel);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

// ---- card ----

DashCard::DashCard(QWidget* child, const QMargins& padding, QWidget* parent)
    : QWidget(parent), child_(child), padding_(padding) {
    // The child may be null here. A subclass that needs the card as the parent of its content
    // passes null and calls setChild() from its own constructor, as MiniStatCard does.
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(padding_);
    box->setSpacing(0);
    if (child_) box->addWidget(child_);
    castDashCardShadow(this);
    ui::markShadowHost(this);
    dash::followTheme(this);
}

void DashCard::setChild(QWidget* child) {
    // The content can be set once. A null child or a second one is ignored, and an ignored widget
    // is not adopted, so it stays with the caller.
    if (child_ || !child) return;
    child_ = child;
    layout()->addWidget(child_);
}

void DashCard::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setClipRect(event->rect());  // a card around a long list is far taller than what shows
    // The decoration is given the full card, not the exposed part, so that its corners and edges
    // stay in place during a partial repaint; the clip alone limits the drawing.
    dashCardDecoration().paint(p, rect());
}

// ---- section header ----

DashSectionHeader::DashSectionHeader(const QString& title, const std::optional<QString>& actionLabel,
                                     ui::Tappable::Action, QWidget* parent)
    : QWidget(parent), actionLabel_(actionLabel) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    title_ = makeLabel(title, dash::text(dash::type::sectionTitle, 800).withLetterSpacing(-0.3), Label::Overflow::Wrap, this);
    // The title takes all spare width, which pushes the action to the right edge and leaves a long
    // title room to wrap.
    row->addWidget(title_, 1);
    if (actionLabel_) {
        // Drawn like a link; it takes no taps.
        action_ = new QWidget(this);
        auto* link = new QHBoxLayout(action_);
        link->setContentsMargins(0, 0, 0, 0);
        link->setSpacing(0);
        link->addWidget(makeLabel(*actionLabel_, dash::text(dash::type::body, 700, dash::accentTextColor()), Label::Overflow::Clip, action_));
        link->addWidget(new ui::Icon(QStringLiteral("chevron_right_rounded"), 18, dash::accentTextColor(), action_));
        action_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(action_, 0, Qt::AlignVCenter);
    }
}

QString DashSectionHeader::title() const { return title_->text(); }

// ---- hero banner ----

DashHeroBanner::DashHeroBanner(Fields fields, QWidget* parent) : QWidget(parent), f_(std::move(fields)) {
    const ThemeColor white(Qt::white);
    row_ = new QHBoxLayout(this);
    row_->setSpacing(0);

    auto* left = new QWidget(this);
    auto* col = new QVBoxLayout(left);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    title_ = makeLabel(f_.title, dash::text(dash::type::heroTitle, 800, white).withLetterSpacing(-0.5), Label::Overflow::Wrap, left);
    subtitle_ = makeLabel(f_.subtitle, dash::text(dash::type::lead, 400, white.withOpacity(0.9)).withHeight(1.4),
                          Label::Overflow::Wrap, left);
    schedule_ = new ScheduleButton(f_.onSchedule, left);
    col->addWidget(title_);
    col->addSpacing(8);
    col->addWidget(subtitle_);
    col->addSpacing(20);
    col->addWidget(schedule_, 0, Qt::AlignLeft);
    col->addStretch(1);
    row_->addWidget(left, 1);

    // The gap and the quote column are created together or not at all. applyForm() relies on that:
    // it tests the column alone before touching both.
    if (f_.quote) {
        quoteGap_ = new QWidget(this);
        quoteGap_->setFixedWidth(28);
        row_->addWidget(quoteGap_);
        quoteColumn_ = new QWidget(this);
        quoteColumn_->setFixedWidth(220);
        auto* q = new QVBoxLayout(quoteColumn_);
        q->setContentsMargins(0, 0, 0, 0);
        q->setSpacing(0);
        // Full white: at 95 % the quote reads below 4.5:1 on the light end of the gradient.
        auto* quote = makeLabel(*f_.quote, dash::text(dash::type::lead, 400, white).withHeight(1.5),
                                Label::Overflow::Wrap, quoteColumn_);
        quote->setItalic(true);
        author_ = makeLabel(f_.author.value_or(QString()), dash::text(dash::type::note, 600, white.withOpacity(0.95)),
                            Label::Overflow::Wrap, quoteColumn_);
        q->addStretch(1);
        q->addWidget(quote);
        q->addSpacing(8);
        q->addWidget(author_);
        q->addStretch(1);
        row_->addWidget(quoteColumn_);
    }
    // Must follow the creation of the row, the title and the quote parts, because it sets margins,
    // style and visibility on them.
    applyForm();
    ui::castShadow(this, {ui::BoxShadow{dash::withAlpha(dash::violet, 0.35), QPointF(0, 14), 30, 0}}, 28);
    dash::followTheme(this);
}

void DashHeroBanner::setTitle(const QString& title) {
    // The stored fields are kept in step with the label, so both hold the same title afterwards.
    f_.title = title;
    title_->setText(title);
}

void DashHeroBanner::setCompact(bool compact) {
    // An unchanged form returns at once, so this can be called on every resize without causing a
    // new layout each time.
    if (compact == f_.compact) return;
    f_.compact = compact;
    applyForm();
}

// Applies everything that depends on the compact flag: padding, title size and whether the quote
// shows. The quote is hidden, not destroyed, so going back to the wide form brings it back.
void DashHeroBanner::applyForm() {
    const int pad = f_.compact ? 22 : 30;
    row_->setContentsMargins(pad, pad, pad, pad);
    // The whole style is replaced, so weight, colour and letter spacing are stated again; leaving
    // out the spacing would lose the value set in the constructor.
    title_->setStyle(dash::text(f_.compact ? dash::type::figure : dash::type::heroTitle, 800, ThemeColor(Qt::white)).withLetterSpacing(-0.5));
    if (quoteColumn_) {
        quoteGap_->setVisible(!f_.compact);
        quoteColumn_->setVisible(!f_.compact);
    }
    // The new margins change the size hint, and the cap in paintEvent() also depends on the form,
    // so both a new layout and a repaint are requested.
    updateGeometry();
    update();
}

void DashHeroBanner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    ui::paintRoundedRect(p, r, 28, dashHeroGradient(r));
    // The decorative cap, cut off where it leaves the content area.
    const int pad = f_.compact ? 22 : 30;
    const double size = f_.compact ? 90 : 120;
    const QRectF content = r.adjusted(pad, pad, -pad, -pad);
    // The box reaches 10 past the content area at the top and the right. In a compact banner of
    // 400 by 200 the content spans x 22 to 378 and y 22 to 178; the 90 wide cap runs from x 298 to
    // 388 and y 12 to 102, so the clip removes a strip of 10 on both sides.
    const QRectF box(content.right() - size + 10, content.top() - 10, size, size);
    p.save();
    p.setClipRect(content);
    ui::paintIcon(p, box, QStringLiteral("school_rounded"), size, dash::withAlpha(Qt::white, 0.10));
    p.restore();
}

// ---- action button ----

DashActionButton::DashActionButton(const QString& icon, const QString& label, Action onTap, QWidget* parent)
    : Tappable(parent) {
    // The same radius of 13 is used for the feedback, the shadow and the painted face; changing
    // one without the others makes the shapes disagree at the corners.
    setCornerRadius(13);
    setFeedbackColor(Qt::white);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 12, 18, 12);
    row->setSpacing(8);
    row->addWidget(new ui::Icon(icon, 18, ThemeColor(Qt::white), this));
    label_ = makeLabel(label, dash::text(dash::type::label, 700, ThemeColor(Qt::white)), Label::Overflow::Clip, this);
    row->addWidget(label_);
    ui::castShadow(this, {ui::BoxShadow{dash::withAlpha(dash::violet, 0.35), QPointF(0, 6), 16, 0}}, 13);
    setOnTap(std::move(onTap));
}

QString DashActionButton::label() const { return label_->text(); }

void DashActionButton::paintContent(QPainter& p) {
    ui::paintRoundedRect(p, rect(), 13, ui::brandGradient(rect()));
}

// ---- search bar ----

DashSearchBar::DashSearchBar(const QString& hint, QWidget* parent) : QWidget(parent) {
    setFixedHeight(46);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(10);
    row->addWidget(new ui::Icon(QStringLiteral("search_rounded"), 20, dash::hintColor(), this));
    field_ = new QLineEdit(this);
    field_->setFrame(false);
    field_->setPlaceholderText(hint);
    field_->setAccessibleName(hint);
    // Only the base is transparent; text and hint colours follow the theme's palette.
    QPalette pal = field_->palette();
    pal.setBrush(QPalette::Base, Qt::transparent);
    field_->setPalette(pal);
    row->addWidget(field_, 1);
    // Focus given to the bar as a whole goes to the text field, so callers can focus the bar
    // without reaching inside it.
    setFocusProxy(field_);
    applyTheme();
    dash::followTheme(this);
    // The field's font is computed once from the text scale and stored in it, so it has to be set
    // again when the metrics change. Theme colours do not need this, as they are read while
    // painting.
    connect(&ThemeController::instance(), &ThemeController::metricsChanged, this, &DashSearchBar::applyTheme);
}

QSize DashSearchBar::sizeHint() const { return {240, 46}; }

void DashSearchBar::applyTheme() {
    // The style is resolved to a concrete font at the current text scale, because a QLineEdit
    // takes a QFont and not a theme text style.
    field_->setFont(dash::text(dash::type::label).resolve().font(currentTextScale()));
}

bool DashSearchBar::event(QEvent* e) {
    // The box is painted by hand, so a palette change asks for a repaint explicitly; the event
    // then continues to the base class.
    if (e->type() == QEvent::PaletteChange) update();
    return QWidget::event(e);
}

void DashSearchBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const ThemeData& t = currentTheme();
    dash::paintBox(p, rect(), 14, dash::surface(t), dash::withAlpha(dash::divider(t), 0.6));
}

// ---- empty state ----

DashEmptyState::DashEmptyState(const QString& icon, const QString& title, const QString& message, QWidget* parent)
    : QWidget(parent) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 60, 0, 60);
    col->setSpacing(0);
    col->addWidget(new EmptyDisc(icon, this), 0, Qt::AlignHCenter);
    col->addSpacing(18);
    auto* t = makeLabel(title, dash::text(dash::type::sectionTitle, 800), Label::Overflow::Wrap, this);
    // The label spans the full column so that it can wrap, which means the text has to be centred
    // inside the label; the column does not do it.
    t->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    col->addWidget(t);
    col->addSpacing(6);
    auto* m = makeLabel(message, dash::text(dash::type::body, 400, dash::mutedColor()), Label::Overflow::Wrap, this);
    m->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    col->addWidget(m);
}

// ---- status chip ----

DashStatusChip::DashStatusChip(const QString& label, const QColor& color, QWidget* parent)
    : QWidget(parent), color_(color) {
    // The chip may become narrower than its text, which is then shortened with an ellipsis, but it
    // does not stretch beyond its natural width.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 10, 4);
    // The 0.14 here matches the opacity of the fill in paintEvent(), so the text colour is chosen
    // for the background it is drawn on. Change both together.
    label_ = makeLabel(label, dash::text(dash::type::footnote, 700, dash::readableColor(color_, 0.14)), Label::Overflow::Ellipsis, this);
    row->addWidget(label_);
    dash::followTheme(this);
}

QString DashStatusChip::label() const { return label_->text(); }

void DashStatusChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Half the height is as round as a corner can be, so a chip 22 high gets 11 and becomes a full
    // pill; the limit of 20 matters above a height of 40.
    ui::paintRoundedRect(p, rect(), std::min(20.0, height() / 2.0), dash::withAlpha(color_, 0.14));
}

// ---- filter chips ----

DashFilterChips::DashFilterChips(const QStringList& labels, QWidget* parent) : QWidget(parent), labels_(labels) {
    // Builds a single row of chips inside a scroll area whose bars are both hidden, so the row
    // moves by wheel or by keyboard focus, both handled in eventFilter().
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < labels_.size(); ++i) {
        auto* chip = new DashChoiceChip(labels_.at(i), {}, content);
        // The index is captured by value, so each chip keeps its own position after the loop ends.
        // It stays correct because the list of chips does not change after construction.
        chip->setOnTap([this, i] { select(i); });
        // The row watches its chips for focus, which is how eventFilter() learns that one has to
        // be scrolled into view.
        chip->installEventFilter(this);
        chips_.append(chip);
        row->addWidget(chip);
        row->addSpacing(10);
    }
    row->addStretch(1);
    scroll_ = new QScrollArea(this);
    ui::scrollOnly(scroll_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setWidget(content);
    content->setAutoFillBackground(false);
    scroll_->viewport()->installEventFilter(this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scroll_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The first selection is shown without animation. The cast holds because the loop above puts
    // nothing but DashChoiceChip objects into the list.
    for (int i = 0; i < chips_.size(); ++i) static_cast<DashChoiceChip*>(chips_.at(i))->setOn(i == selected_, false);
    dash::followTheme(this);
}

QSize DashFilterChips::sizeHint() const {
    // The hint comes from the chips themselves, not from the scroll area, so the row is as high as
    // its content.
    const QSize content = scroll_->widget()->sizeHint();
    return {content.width(), content.height()};
}

// A minimum width of zero lets the row be narrower than its chips, which then scroll; the height
// is not given up.
QSize DashFilterChips::minimumSizeHint() const { return {0, sizeHint().height()}; }

void DashFilterChips::select(int index) {
    // An index outside the list is ignored and the previous selection stays.
    if (index < 0 || index >= chips_.size()) return;
    selected_ = index;
    // Each chip is told its state, not just the two that change, so exactly one is on afterwards.
    // Selecting the current chip again leaves the selection as it is.
    for (int i = 0; i < chips_.size(); ++i) static_cast<DashChoiceChip*>(chips_.at(i))->setOn(i == selected_, true);
}

bool DashFilterChips::eventFilter(QObject* watched, QEvent* e) {
    if (watched == scroll_->viewport() && e->type() == QEvent::Wheel) {
        // The result decides whether the wheel event stops here: true keeps it from the viewport,
        // false lets it travel on as usual.
        return ui::scrollSideways(scroll_, static_cast<QWheelEvent*>(e));
    } else if (e->type() == QEvent::FocusIn) {
        // Tabbing to a chip outside the visible part scrolls it in with 16 pixels to spare at the
        // sides. The event is not consumed, so the chip still receives its focus.
        if (auto* chip = qobject_cast<QWidget*>(watched)) scroll_->ensureWidgetVisible(chip, 16, 0);
    }
    return QWidget::eventFilter(watched, e);
}

// ---- avatar ----

DashPersonAvatar::DashPersonAvatar(const QString& name, double size, const QColor& color, QWidget* parent)
    : QWidget(parent), name_(name), initials_(initialsOf(name)), size_(size), color_(color) {
    // The widget is rounded up to whole pixels while the circle keeps the exact size: 40.5 gives a
    // widget of 41 with a circle 40.5 across.
    const int side = int(std::ceil(size_));
    setFixedSize(side, side);
    ui::setAccessibleRole(this, QAccessible::Graphic);
    // The initials are merely painted, so screen readers get the full name here, without
    // surrounding spaces.
    setAccessibleName(name_.trimmed());
    dash::followTheme(this);
}

QSize DashPersonAvatar::sizeHint() const {
    const int side = int(std::ceil(size_));
    return {side, side};
}

void DashPersonAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(dash::withAlpha(color_, 0.14));
    const QRectF circle(0, 0, size_, size_);
    p.drawEllipse(circle);
    // Without initials the plain disc remains.
    if (initials_.isEmpty()) return;
    // Both sizes scale with the avatar: at 50 the font starts at 18 before text scaling, and the
    // initials are fitted to a width of 40, which keeps wide letters inside the circle.
    p.setFont(ui::fittedFont(dash::text(0.36 * size_, 800).resolve().font(currentTextScale()), initials_, 0.8 * size_));
    p.setPen(dash::readableColor(color_, 0.14).resolve());
    p.drawText(circle, Qt::AlignCenter, initials_);
}

// ---- mini stat card ----

MiniStatCard::MiniStatCard(const QString& value, const QString& label, const QString& icon, const QColor& color,
                           QWidget* parent)
    : DashCard(nullptr, QMargins(16, 16, 16, 16), parent) {
    // The base card was constructed without a child because the body needs the card as its parent;
    // setChild() below completes it.
    auto* body = new QWidget(this);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(new DashIconTile(icon, 44, 12, 22, color, 0.12, body));
    auto* texts = new QWidget(body);
    auto* col = new QVBoxLayout(texts);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    value_ = makeLabel(value, dash::text(dash::type::figure, 800).withLetterSpacing(-0.5).withHeight(1.2), Label::Overflow::ShrinkToFit,
                       texts);
    // Lets a long value shrink to a twentieth of its size before the minimum is reached, so narrow
    // cards favour small digits over cut ones.
    value_->setMinimumScale(0.05);
    label_ = makeLabel(label, dash::text(dash::type::meta, 600, dash::mutedColor()), Label::Overflow::Ellipsis, texts);
    col->addWidget(value_);
    col->addWidget(label_);
    row->addWidget(texts, 1);
    setChild(body);
    // The card's preferred width is ignored, so the surrounding layout alone decides the width and
    // a long value cannot widen a column.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

MiniStatCard* miniStatCard(const QString& value, const QString& label, const QString& icon, const QColor& color) {
    // The card is returned without a parent; the layout or widget it is added to takes ownership.
    return new MiniStatCard(value, label, icon, color);
}

// ---- divider and hero gradient ----

DashDivider::DashDivider(double alpha, QWidget* parent) : QWidget(parent), alpha_(alpha) {
    setFixedHeight(1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    dash::followTheme(this);
}

void DashDivider::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), dash::withAlpha(dash::divider(currentTheme()), alpha_));
}

QLinearGradient dashHeroGradient(const QRectF& rect) {
    // The two end colours run from the top left corner to the bottom right, and a third stop at
    // the middle makes the blend pass through violet. The gradient is tied to the given rectangle,
    // so it has to be built again for another size.
    QLinearGradient g = ui::linearGradient(rect, palette::heroStart, palette::heroEnd, ui::topLeft, ui::bottomRight);
    g.setColorAt(0.5, palette::violet);
    return g;
}

DashChoiceChip::DashChoiceChip(const QString& label, Look look, QWidget* parent) : Tappable(parent, look.role) {
    setCornerRadius(20);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(look.padding);
    caption_ = makeLabel(label, dash::text(look.textSize, 700), Label::Overflow::Clip, this);
    // The colour is computed from the blend value whenever it is resolved, so the caption turns
    // from muted to white in step with the background, without setting a colour for each animation
    // step.
    caption_->setColor(ThemeColor::from([this](const ThemeData& t) { return dash::mix(dash::muted(t), Qt::white, t_); }));
    row->addWidget(caption_);
    anim_ = new QVariantAnimation(this);
    anim_->setDuration(look.durationMs);
    // The caption is updated separately because its colour depends on a value it does not know
    // about; repainting is all it needs.
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        t_ = v.toDouble();
        update();
        caption_->update();
    });
}

void DashChoiceChip::setOn(bool on, bool animate) {
    // The checked state changes at once, and what follows only moves the picture towards it.
    setChecked(on);
    const double target = on ? 1.0 : 0.0;
    // A running animation has to end first, or its next step would overwrite the value set below.
    anim_->stop();
    // A hidden chip jumps to its final look, so it does not play a stale transition when it
    // appears.
    if (!animate || !isVisible()) {
        t_ = target;
        update();
        caption_->update();
        return;
    }
    // Starting from the present value makes an interrupted change turn around smoothly: a chip
    // switched off at 0.4 runs from 0.4 to 0 with no jump to 1.
    anim_->setStartValue(t_);
    anim_->setEndValue(target);
    anim_->start();
}

void DashChoiceChip::paintContent(QPainter& p) {
    const ThemeData& t = currentTheme();
    const QRectF r = rect();
    const double radius = std::min(20.0, r.height() / 2);
    // The two looks are cross-faded. At a blend of 0.25 the surface is drawn at 75 %, its border
    // at 0.7 x 0.75 = 0.525, and the gradient over them at 25 %. At 0 or 1 just one of the two is
    // painted.
    if (t_ < 1) {
        dash::paintBox(p, r, radius, dash::withAlpha(dash::surface(t), 1 - t_),
                       dash::withAlpha(dash::divider(t), 0.7 * (1 - t_)));
    }
    if (t_ > 0) {
        // The opacity applies to everything drawn after it, so the painter's state is restored
        // once the gradient is done.
        p.save();
        p.setOpacity(t_);
        ui::paintRoundedRect(p, r, radius, ui::brandGradient(r));
        p.restore();
    }
}
