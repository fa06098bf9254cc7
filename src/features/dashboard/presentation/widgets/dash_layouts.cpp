/*
 * Places the dashboard's panels and tiles through four layouts that own their items and work out
 * their height from the width they are given. Each one has a single helper for the arithmetic
 * (tileSizeFor, dashFlexWidths, placesFor or place), and heightForWidth and setGeometry both go
 * through it, so the height reported for a width fits the placement made later. Grid, ratio row
 * and breakpoint row remember the result for the last width asked; a change to their items or
 * rules has to call invalidate, or stale sizes are used. The flow layout remembers nothing and
 * walks its items anew.
 */
#include "features/dashboard/presentation/widgets/dash_layouts.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numeric>

// A hidden widget's item is empty and asks for no height. The grid uses this figure as a lower
// bound for its tiles, while the ratio and breakpoint rows size themselves by dashPreferredHeight.
int dashNeededHeight(QLayoutItem* item, int width) {
    if (item->isEmpty()) return 0;
    if (item->hasHeightForWidth()) return std::max(0, item->minimumHeightForWidth(width));
    return item->minimumSize().height();
}

int dashPreferredHeight(QLayoutItem* item, int width) {
    if (item->isEmpty()) return 0;
    if (item->hasHeightForWidth()) return std::max(0, item->heightForWidth(width));
    return item->sizeHint().height();
}

namespace {

// Deleting a QLayoutItem leaves its widget alone, which belongs to its parent widget. Each item
// leaves the list before it is deleted.
void deleteAll(QList<QLayoutItem*>& items) {
    while (!items.isEmpty()) delete items.takeLast();
}

}  // namespace

// ---- grid ----

DashGridLayout::DashGridLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    // Stand in until setRules is called, because calling an empty std::function throws: one column
    // of square tiles.
    columns_ = [](int) { return 1; };
    aspect_ = [](int) { return 1.0; };
}

DashGridLayout::~DashGridLayout() { deleteAll(items_); }

void DashGridLayout::setGap(int gap) {
    gap_ = std::max(0, gap);
    invalidate();
}

void DashGridLayout::setRules(ColumnRule columns, AspectRule aspect) {
    columns_ = std::move(columns);
    aspect_ = std::move(aspect);
    invalidate();
}

// At least 1, since the result is a divisor for the tile width and for the row and column of an
// item.
int DashGridLayout::columnsFor(int width) const { return std::max(1, columns_(width)); }

// The tile width is divided by this, so zero, negative, infinite and NaN ratios fall back to a
// square tile.
double DashGridLayout::aspectFor(int columns) const {
    const double a = aspect_(columns);
    return a > 0 && std::isfinite(a) ? a : 1.0;
}

// Tiles are counted and placed over this list, so a hidden tile leaves no hole: those after it
// move up.
std::vector<QLayoutItem*> DashGridLayout::shownItems() const {
    std::vector<QLayoutItem*> out;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty()) out.push_back(item);
    return out;
}

// The gaps come off first and the rest is split evenly: 1000 wide with 3 columns and a gap of 16
// gives (1000 - 32) / 3 = 322.67, and a ratio of 2 makes the tile 161.33 high. The size stays
// fractional here; setGeometry does the rounding.
QSizeF DashGridLayout::tileSizeFor(int width) const {
    if (width == cachedWidth_) return cachedTile_;
    const std::vector<QLayoutItem*> shown = shownItems();
    QSizeF tile;
    if (!shown.empty() && width > 0) {
        const int cols = columnsFor(width);
        const double w = std::max(0.0, double(width - gap_ * (cols - 1)) / cols);
        double h = w / aspectFor(cols);
        // Never shorter than the content needs (a large text scale).
        const int whole = int(std::floor(w));
        // Measured at the width rounded down, 322 for 322.67, as a tile can end up that narrow
        // after rounding. One tile that needs more height raises all of them, so the rows stay
        // even.
        for (QLayoutItem* item : shown) h = std::max(h, double(dashNeededHeight(item, whole)));
        tile = QSizeF(w, h);
    }
    cachedWidth_ = width;
    cachedTile_ = tile;
    return tile;
}

void DashGridLayout::addItem(QLayoutItem* item) {
    items_.append(item);
    invalidate();
}

int DashGridLayout::count() const { return int(items_.size()); }

QLayoutItem* DashGridLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

// The item passes to the caller, who must delete it; the destructor frees just what is still in
// the list.
QLayoutItem* DashGridLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

QSize DashGridLayout::sizeHint() const {
    // Wide enough for one column of natural tiles; the height follows the width.
    int w = 0;
    for (QLayoutItem* item : shownItems()) w = std::max(w, item->sizeHint().width());
    // heightForWidth answers 0 for a width of 0, hence at least 1.
    return {w, heightForWidth(std::max(1, w))};
}

// A zero minimum lets the parent narrow the grid below its tiles' natural width; the column rule
// then decides how they reflow.
QSize DashGridLayout::minimumSize() const { return {0, 0}; }

int DashGridLayout::heightForWidth(int width) const {
    const size_t n = shownItems().size();
    if (n == 0 || width <= 0) return 0;
    const int cols = columnsFor(width);
    // Rounds up: 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = int((n + size_t(cols) - 1) / size_t(cols));
    const QSizeF tile = tileSizeFor(width);
    // Rounded up so the last row keeps its bottom pixel: two rows of 161.33 and a gap of 16 make
    // 338.67, reported as 339.
    return int(std::ceil(rows * tile.height() + gap_ * (rows - 1)));
}

void DashGridLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const std::vector<QLayoutItem*> shown = shownItems();
    if (shown.empty()) return;
    const int cols = columnsFor(rect.width());
    const QSizeF tile = tileSizeFor(rect.width());
    for (size_t i = 0; i < shown.size(); ++i) {
        const int row = int(i) / cols, col = int(i) % cols;
        const double x = rect.x() + col * (tile.width() + gap_);
        const double y = rect.y() + row * (tile.height() + gap_);
        // Whole pixels, the gaps kept exact.
        const int left = int(std::round(x)), top = int(std::round(y));
        // The far edges are rounded from the exact position, not from a rounded width, so errors
        // don't add up. At 1000 wide the three tiles span 0-323, 339-661 and 677-1000: widths 323,
        // 322 and 323 with 16 between them.
        const int right = int(std::round(x + tile.width())), bottom = int(std::round(y + tile.height()));
        shown[i]->setGeometry(QRect(left, top, right - left, bottom - top));
    }
}

void DashGridLayout::invalidate() {
    // No real width is -1, so the next request measures again. Qt also calls this when a child's
    // size hint changes, which the remembered tile height depends on.
    cachedWidth_ = -1;
    QLayout::invalidate();
}

// ---- ratio row ----

DashRatioLayout::DashRatioLayout(QList<int> flex, int gap, int minHeight, QWidget* parent)
    : QLayout(parent), flex_(std::move(flex)), gap_(gap), minHeight_(minHeight) {
    setContentsMargins(0, 0, 0, 0);
}

DashRatioLayout::~DashRatioLayout() { deleteAll(items_); }

// Rounds the running end of each panel and takes the difference, so the widths add up to the free
// space exactly: 100 shared by three equal panels without a gap ends at 33, 67 and 100, giving 33,
// 34 and 33. Factors beyond `count` are ignored.
std::vector<int> dashFlexWidths(int width, const QList<int>& flex, int gap, int count) {
    const int n = count;
    std::vector<int> out(size_t(std::max(0, n)), 0);
    if (n <= 0) return out;
    int total = 0;
    for (int i = 0; i < n; ++i) total += std::max(1, i < flex.size() ? flex.at(i) : 1);
    // When the gaps alone are wider than the row, the panels get a width of 0, not a negative one.
    const double free = std::max(0, width - gap * (n - 1));
    double at = 0;
    int used = 0;
    for (int i = 0; i < n; ++i) {
        at += free * std::max(1, i < flex.size() ? flex.at(i) : 1) / total;
        const int end = int(std::round(at));
        out[size_t(i)] = end - used;
        used = end;
    }
    return out;
}

// Counts hidden items too, so a hidden panel keeps its share of the row.
std::vector<int> DashRatioLayout::widthsFor(int width) const {
    return dashFlexWidths(width, flex_, gap_, int(items_.size()));
}

void DashRatioLayout::addItem(QLayoutItem* item) {
    items_.append(item);
    invalidate();
}

int DashRatioLayout::count() const { return int(items_.size()); }

QLayoutItem* DashRatioLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* DashRatioLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

QSize DashRatioLayout::sizeHint() const {
    int w = gap_ * std::max(0, int(items_.size()) - 1);
    for (QLayoutItem* item : items_) w += item->sizeHint().width();
    // Asked at the summed width, where the flex factors and not the panels' own hints decide how
    // wide each one is.
    return {w, heightForWidth(w)};
}

QSize DashRatioLayout::minimumSize() const { return {0, minHeight_}; }

int DashRatioLayout::heightForWidth(int width) const {
    if (width == cachedWidth_) return cachedHeight_;
    const std::vector<int> widths = widthsFor(width);
    // Starting here makes `minHeight` hold for an empty row as well.
    int h = minHeight_;
    for (int i = 0; i < items_.size(); ++i) h = std::max(h, dashPreferredHeight(items_.at(i), widths[size_t(i)]));
    cachedWidth_ = width;
    cachedHeight_ = h;
    return h;
}

void DashRatioLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const std::vector<int> widths = widthsFor(rect.width());
    int x = rect.x();
    for (int i = 0; i < items_.size(); ++i) {
        items_.at(i)->setGeometry(QRect(x, rect.y(), widths[size_t(i)], rect.height()));
        x += widths[size_t(i)] + gap_;
    }
}

void DashRatioLayout::invalidate() {
    cachedWidth_ = -1;
    QLayout::invalidate();
}

// ---- breakpoint row ----

DashBreakpointLayout::DashBreakpointLayout(int wideFrom, QList<int> flex, int rowGap, int columnGap,
                                           RowHeights heights, QWidget* parent)
    : QLayout(parent), wideFrom_(wideFrom), flex_(std::move(flex)), rowGap_(rowGap), columnGap_(columnGap),
      heights_(heights) {
    setContentsMargins(0, 0, 0, 0);
}

DashBreakpointLayout::~DashBreakpointLayout() { deleteAll(items_); }

// Returns one rectangle per item, hidden ones included, because setGeometry pairs rectangles and
// items by index.
std::vector<QRect> DashBreakpointLayout::placesFor(int width) const {
    if (width == cachedWidth_) return cached_;
    std::vector<QRect> out;
    const int n = int(items_.size());
    if (sideBySideAt(width)) {
        const std::vector<int> widths = dashFlexWidths(width, flex_, rowGap_, n);
        int tallest = 0;
        // Heights depend on the widths, so the widths are settled first and the tallest is known
        // before the first rectangle is made.
        for (int i = 0; i < n; ++i) tallest = std::max(tallest, dashPreferredHeight(items_.at(i), widths[size_t(i)]));
        int x = 0;
        for (int i = 0; i < n; ++i) {
            const int w = widths[size_t(i)];
            const int h = heights_ == RowHeights::equal ? tallest : dashPreferredHeight(items_.at(i), w);
            out.emplace_back(x, 0, w, h);
            x += w + rowGap_;
        }
    } else {
        int y = 0;
        for (QLayoutItem* item : items_) {
            const int h = dashPreferredHeight(item, width);
            out.emplace_back(0, y, width, h);
            // A hidden panel gets a rectangle of no height and adds no gap. Heights 100, hidden
            // and 50 with a gap of 10 start at 0, 110 and 110.
            if (!item->isEmpty()) y += h + columnGap_;
        }
    }
    cachedWidth_ = width;
    cached_ = out;
    return out;
}

void DashBreakpointLayout::addItem(QLayoutItem* item) {
    items_.append(item);
    invalidate();
}

int DashBreakpointLayout::count() const { return int(items_.size()); }

QLayoutItem* DashBreakpointLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* DashBreakpointLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

QSize DashBreakpointLayout::sizeHint() const {
    int w = 0;
    for (QLayoutItem* item : items_) w = std::max(w, item->sizeHint().width());
    return {w, heightForWidth(std::max(1, w))};
}

QSize DashBreakpointLayout::minimumSize() const { return {0, 0}; }

int DashBreakpointLayout::heightForWidth(int width) const {
    int bottom = 0;
    // Taking the lowest edge leaves out the gap that placesFor adds after the last stacked panel:
    // in the case of 100, hidden and 50 the height is 160, not 170.
    for (const QRect& r : placesFor(width)) bottom = std::max(bottom, r.y() + r.height());
    return bottom;
}

void DashBreakpointLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const std::vector<QRect> places = placesFor(rect.width());
    for (int i = 0; i < items_.size(); ++i) items_.at(i)->setGeometry(places[size_t(i)].translated(rect.topLeft()));
}

void DashBreakpointLayout::invalidate() {
    cachedWidth_ = -1;
    QLayout::invalidate();
}

// ---- flow ----

DashFlowLayout::DashFlowLayout(int across, int down, QWidget* parent) : QLayout(parent), across_(across), down_(down) {
    setContentsMargins(0, 0, 0, 0);
}

DashFlowLayout::~DashFlowLayout() { deleteAll(items_); }

void DashFlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
    invalidate();
}

int DashFlowLayout::count() const { return int(items_.size()); }

QLayoutItem* DashFlowLayout::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* DashFlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

// The natural size is everything on one line, without wrapping.
QSize DashFlowLayout::sizeHint() const {
    int w = 0, h = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        if (w > 0) w += across_;
        w += item->sizeHint().width();
        h = std::max(h, item->sizeHint().height());
    }
    return {w, h};
}

// The narrowest useful width is that of the widest item's minimum, since the others can wrap below
// it. The height is that of one line; heightForWidth gives the wrapped height.
QSize DashFlowLayout::minimumSize() const {
    int w = 0, h = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        w = std::max(w, item->minimumSize().width());
        h = std::max(h, item->sizeHint().height());
    }
    return {w, h};
}

// A dry run of the placement. The rectangle's height may be 0 because place doesn't read it.
int DashFlowLayout::heightForWidth(int width) const { return place(QRect(0, 0, width, 0), false); }

void DashFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    place(rect, true);
}

// Walks the shown items with a pen at x, y and returns the height used; items are moved only when
// `apply` is set. In a width of 100 with 8 across, items of 40, 40 and 30 sit at 0 and 48, and the
// third wraps, as 88 + 8 + 30 passes 100.
int DashFlowLayout::place(const QRect& rect, bool apply) const {
    int x = rect.x(), y = rect.y(), lineHeight = 0;
    bool first = true;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        const QSize s = item->sizeHint();
        // An item wider than the whole row is cut to the row's width.
        const int w = std::min(s.width(), std::max(0, rect.width()));
        // QRect::right() is the last pixel inside, so + 1 gives the true edge and an item that
        // fits exactly stays on the line. The first item never wraps, which would leave a blank
        // line above it.
        if (!first && x + across_ + w > rect.right() + 1) {
            x = rect.x();
            y += lineHeight + down_;
            lineHeight = 0;
        } else if (!first) {
            x += across_;
        }
        if (apply) item->setGeometry(QRect(QPoint(x, y), QSize(w, s.height())));
        x += w;
        lineHeight = std::max(lineHeight, s.height());
        first = false;
    }
    // y started at the rectangle's top, so that is taken off again.
    return first ? 0 : y + lineHeight - rect.y();
}
