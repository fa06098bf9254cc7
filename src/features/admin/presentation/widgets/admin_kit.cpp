/*
 * Lays out and paints the shared parts of administration screens: the title header with its
 * actions, the counter tiles and their grid, and the header button. AdminEndsLayout carries the
 * geometry: place() works out both height and positions, so heightForWidth() and setGeometry()
 * agree on when the second group drops below the first. headerRow() puts the titles and the
 * wrapping actions into that layout, and AdminScaffold passes the result to DashScaffold as the
 * first child of its column. The tile and the button assemble their children once, in their
 * constructors, from the values given.
 */
#include "features/admin/presentation/widgets/admin_kit.h"

#include "core/responsive/responsive_helper.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "features/admin/presentation/widgets/admin_controls.h"
#include "features/dashboard/presentation/widgets/dashboard_stats.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using ui::Label;

// ---- two ends ----

AdminEndsLayout::AdminEndsLayout(int gap, QWidget* parent) : QLayout(parent), gap_(gap) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items and deletes whatever is left. An item for a widget is just a wrapper;
// the widget itself belongs to its parent widget.
AdminEndsLayout::~AdminEndsLayout() {
    while (!items_.isEmpty()) delete items_.takeLast();
}

void AdminEndsLayout::addItem(QLayoutItem* item) {
    items_.append(item);
    // A changed set of items makes size hints cached further up stale; takeAt() invalidates for
    // the same reason.
    invalidate();
}

int AdminEndsLayout::count() const { return int(items_.size()); }

// Qt walks a layout with rising indexes until it gets null, so an index past the end is a normal
// call and not an error.
QLayoutItem* AdminEndsLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

// Ownership of the item passes to the caller, and the destructor no longer sees it.
QLayoutItem* AdminEndsLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

// Items that report themselves empty, such as one for a hidden widget, take no part in measuring
// or placing, so a lone visible group gets neither a gap nor a second line.
std::vector<QLayoutItem*> AdminEndsLayout::shown() const {
    std::vector<QLayoutItem*> out;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty()) out.push_back(item);
    return out;
}

// `width` is the room inside the margins, as place() passes it. With hints of 200 and 150 and a
// gap of 12, a width of 362 fits and 361 does not. Items after the second are not measured, so the
// layout expects at most two shown ones.
bool AdminEndsLayout::fitsOnOneLine(int width) const {
    const auto items = shown();
    if (items.size() < 2) return true;
    return items[0]->sizeHint().width() + gap_ + items[1]->sizeHint().width() <= width;
}

QSize AdminEndsLayout::sizeHint() const {
    int w = 0, h = 0;
    for (QLayoutItem* item : shown()) {
        if (w > 0) w += gap_;
        w += item->sizeHint().width();
        h = std::max(h, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

// The narrowest form is the stacked one, so the width is the widest single minimum and not a sum.
// The height is then asked for at exactly that width, because groups that wrap grow taller as they
// get narrower.
QSize AdminEndsLayout::minimumSize() const {
    int w = 0;
    for (QLayoutItem* item : shown()) w = std::max(w, item->minimumSize().width());
    const QMargins m = contentsMargins();
    w += m.left() + m.right();
    return {w, heightForWidth(w)};
}

// A dry run of place() at the origin: with `apply` false nothing moves and just the used height
// comes back, to which the margins are added again.
int AdminEndsLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    return place(QRect(0, 0, width - m.left() - m.right(), 0), false) + m.top() + m.bottom();
}

void AdminEndsLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    place(rect.marginsRemoved(contentsMargins()), true);
}

int AdminEndsLayout::place(const QRect& rect, bool apply) const {
    const auto items = shown();
    auto heightAt = [](QLayoutItem* item, int w) {
        return item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
    };
    // An item gets its hinted width, cut to the room there is; a negative room counts as 0. A
    // group wider than the rectangle is thus narrowed, and its height is asked for at that smaller
    // width.
    auto widthOf = [&](QLayoutItem* item) { return std::min(item->sizeHint().width(), std::max(0, rect.width())); };
    if (items.empty()) return 0;
    if (fitsOnOneLine(rect.width())) {
        int lineHeight = 0;
        for (QLayoutItem* item : items) lineHeight = std::max(lineHeight, heightAt(item, widthOf(item)));
        if (apply) {
            for (size_t i = 0; i < items.size(); ++i) {
                const int w = widthOf(items[i]);
                const int h = heightAt(items[i], w);
                // QRect::right() is x + width - 1, hence the + 1: in a rectangle at 0 of width
                // 300, an item 100 wide starts at 299 + 1 - 100 = 200. With heights of 40 and 24
                // the lower item starts (40 - 24) / 2 = 8 further down.
                const int x = i == 0 ? rect.x() : rect.right() + 1 - w;
                items[i]->setGeometry(QRect(x, rect.y() + (lineHeight - h) / 2, w, h));
            }
        }
        return lineHeight;
    }
    // The stacked form. Heights of 40 and 30 with a gap of 12 end at 82 below the start, which is
    // the height returned.
    int y = rect.y();
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) y += gap_;
        const int w = widthOf(items[i]);
        const int h = heightAt(items[i], w);
        if (apply) items[i]->setGeometry(QRect(rect.x(), y, w, h));
        y += h;
    }
    return y - rect.y();
}

// ---- page frame ----

namespace {

// A row of buttons that wraps, `across` apart in a line and between lines.
QWidget* flowRow(const QList<QWidget*>& items, int spacing) {
    auto* w = new QWidget;
    auto* flow = new DashFlowLayout(spacing, spacing, w);
    for (QWidget* item : items)
        if (item) flow->addWidget(item);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    w->setSizePolicy(sp);
    return w;
}

QWidget* headerRow(const QString& title, const QString& subtitle, QList<QWidget*> actions) {
    auto* row = new QWidget;
    auto* layout = new AdminEndsLayout(12, row);
    auto* titles = new QWidget(row);
    auto* titleCol = new QVBoxLayout(titles);
    titleCol->setContentsMargins(0, 0, 0, 0);
    titleCol->setSpacing(2);
    titleCol->addWidget(dashLabel(title, dash::text(dash::type::pageTitle, 800).withLetterSpacing(-0.4),
                                  Label::Overflow::Wrap, titles));
    titleCol->addWidget(dashLabel(subtitle, dash::text(dash::type::body, 400, dash::mutedColor()), Label::Overflow::Wrap, titles));
    layout->addWidget(titles);
    // A null action is dropped here. When none is left no button row is made, so the titles have
    // the line to themselves.
    actions.removeAll(nullptr);
    if (!actions.isEmpty()) {
        QWidget* buttons = flowRow(actions, 10);
        buttons->setParent(row);
        layout->addWidget(buttons);
    }
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    row->setSizePolicy(sp);
    return row;
}

}  // namespace

// The header is needed twice, in the base's list of children and in header_. Building it as an
// argument of the private constructor gives both the same pointer before the base is constructed.
AdminScaffold::AdminScaffold(const QString& title, const QString& subtitle, QList<QWidget*> actions,
                             QList<QWidget*> children, QWidget* parent)
    : AdminScaffold(headerRow(title, subtitle, std::move(actions)), std::move(children), parent) {}

AdminScaffold::AdminScaffold(QWidget* header, QList<QWidget*> children, QWidget* parent)
    : DashScaffold(QList<QWidget*>{header, dashGap(22)} + children, nullptr, wideTop, parent), header_(header) {}

// ---- counter tile ----

namespace {

// The icon square: `color` at 18 % (top left) to 10 % (bottom right).
class StatIconSquare : public QWidget {
public:
    StatIconSquare(const QString& icon, const QColor& color, QWidget* parent)
        : QWidget(parent), icon_(icon), color_(color) {
        setFixedSize(44, 44);
        // The square is decoration: mouse events pass through it to the tile beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ui::paintRoundedRect(p, rect(), 13,
                             ui::linearGradient(rect(), dash::withAlpha(color_, 0.18), dash::withAlpha(color_, 0.10),
                                                ui::topLeft, ui::bottomRight));
        ui::paintIcon(p, rect(), icon_, 22, color_);
    }

private:
    QString icon_;
    QColor color_;
};

}  // namespace

AdminStatCard::AdminStatCard(Fields fields, QWidget* parent) : QWidget(parent), f_(std::move(fields)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(0);
    row->addWidget(new StatIconSquare(f_.icon, f_.color, this), 0, Qt::AlignVCenter);
    row->addSpacing(14);

    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    // Label and value stay together, centred in a tile taller than they are.
    col->addStretch(1);
    label_ = dashLabel(f_.label, dash::text(dash::type::meta, 600, dash::mutedColor()), Label::Overflow::Ellipsis, this);
    col->addWidget(label_);
    auto* figure = new QHBoxLayout;
    figure->setSpacing(0);
    value_ = dashLabel(f_.value, dash::text(dash::type::figure, 800).withLetterSpacing(-0.4).withHeight(1.1),
                       Label::Overflow::ShrinkToFit, this);
    value_->setMinimumScale(0.05);
    // Shrinks to the width left beside the delta; never grows beyond its text.
    value_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    figure->addWidget(value_, 1, Qt::AlignVCenter);
    if (f_.delta) {
        figure->addSpacing(8);
        delta_ = new DashTrendChip(QStringLiteral("arrow_upward_rounded"), *f_.delta, dash::green, this);
        figure->addWidget(delta_, 0, Qt::AlignVCenter);
    }
    figure->addStretch(0);
    col->addLayout(figure);
    col->addStretch(1);
    row->addLayout(col, 1);
    if (f_.badge) {
        row->addSpacing(8);
        // The text colour is worked out from the badge colour with the same 0.14 that the pill
        // receives, so the two numbers should change together.
        badge_ = new DashPill(*f_.badge, dash::text(dash::type::caption, 800, dash::readableColor(badgeColor(), 0.14)).withLetterSpacing(0.3), badgeColor(), 0.14,
                              20, QMargins(8, 3, 8, 3), this);
        badge_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(badge_, 0, Qt::AlignVCenter);
    }
    castDashCardShadow(this);
    dash::followTheme(this);
}

QColor AdminStatCard::badgeColor() const { return f_.badgeColor.value_or(dash::green); }

// A minimum width of 0 lets the surrounding grid make the tile narrower than its contents ask for;
// the label then ends in an ellipsis and the value shrinks. The height still comes from the
// layout, so nothing is cut off at the bottom.
QSize AdminStatCard::minimumSizeHint() const { return {0, layout()->minimumSize().height()}; }

void AdminStatCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    dashCardDecoration().paint(p, rect());
}

// ---- header button ----

AdminActionButton::AdminActionButton(const QString& icon, const QString& label, bool outlined,
                                     ui::Tappable::Action onTap, QWidget* parent)
    : QWidget(parent), outlined_(outlined), label_(label) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (outlined_) {
        AdminButton::Look look = AdminButton::outlined();
        // Given as a function of the theme and not as a fixed colour, so the border can be worked
        // out again for another theme.
        look.border = ui::ThemeColor::from([](const ThemeData& t) { return dash::withAlpha(dash::divider(t), 0.8); });
        look.iconColor = dash::mutedColor();
        look.weight = 600;
        button_ = new AdminButton(label, icon, look, std::move(onTap), this);
    } else {
        button_ = new DashActionButton(icon, label, std::move(onTap), this);
    }
    box->addWidget(button_);
    // Focus given to this wrapper goes on to the control inside, which is the one that takes the
    // tap.
    setFocusProxy(button_);
}

DashAutoGrid* adminStatGrid(QList<QWidget*> cards) { return new DashAutoGrid(std::move(cards), 270, 2.5, 16); }
