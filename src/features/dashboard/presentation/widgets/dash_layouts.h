#pragma once

#include <QLayout>
#include <QList>
#include <QWidget>

#include <functional>
#include <vector>

// The layouts the dashboard kit is built on. Each takes its height from its
// width (height for width), so it sits in a page's scrolling column and
// never scrolls by itself.

// Tiles of equal width in rows, 16 apart across and down, the column count
// and the tile ratio (width / height) given by rules. A tile is never made
// shorter than its content needs (large text scales), so text is not cut.
class DashGridLayout : public QLayout {
public:
    static constexpr int gap = 16;
    using ColumnRule = std::function<int(int width)>;
    using AspectRule = std::function<double(int columns)>;

    explicit DashGridLayout(QWidget* parent = nullptr);
    ~DashGridLayout() override;

    // The gap across and down; `gap` unless set (a month grid sets its own).
    void setGap(int gap);
    int gapSize() const { return gap_; }

    void setRules(ColumnRule columns, AspectRule aspect);
    int columnsFor(int width) const;
    double aspectFor(int columns) const;
    // The tile size at a width of the whole grid (zero when it holds nothing).
    QSizeF tileSizeFor(int width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

private:
    std::vector<QLayoutItem*> shownItems() const;

    QList<QLayoutItem*> items_;
    ColumnRule columns_;
    AspectRule aspect_;
    int gap_ = gap;
    mutable int cachedWidth_ = -1;
    mutable QSizeF cachedTile_;
};

// Panels side by side, `gap` apart, sharing the width by their flex factors
// and all as tall as the tallest one needs (at least `minHeight`).
class DashRatioLayout : public QLayout {
public:
    DashRatioLayout(QList<int> flex, int gap, int minHeight = 0, QWidget* parent = nullptr);
    ~DashRatioLayout() override;

    // The widths the panels get in a row of `width`.
    std::vector<int> widthsFor(int width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

private:
    QList<QLayoutItem*> items_;
    QList<int> flex_;
    int gap_;
    int minHeight_;
    mutable int cachedWidth_ = -1;
    mutable int cachedHeight_ = 0;
};

// Panels side by side from `wideFrom` of its own width on, sharing it by
// their flex factors `rowGap` apart (all as tall as the tallest, or each at
// its own height, top-aligned); below that, stacked `columnGap` apart.
class DashBreakpointLayout : public QLayout {
public:
    enum class RowHeights { equal, own };

    DashBreakpointLayout(int wideFrom, QList<int> flex, int rowGap, int columnGap, RowHeights heights,
                         QWidget* parent = nullptr);
    ~DashBreakpointLayout() override;

    bool sideBySideAt(int width) const { return width >= wideFrom_; }
    // The panels' rectangles in an area of `width` (origin at 0, 0).
    std::vector<QRect> placesFor(int width) const;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    void invalidate() override;

private:
    QList<QLayoutItem*> items_;
    int wideFrom_;
    QList<int> flex_;
    int rowGap_, columnGap_;
    RowHeights heights_;
    mutable int cachedWidth_ = -1;
    mutable std::vector<QRect> cached_;
};

// Items left to right at their own size, wrapping onto further lines:
// `across` apart in a line, `down` between lines.
class DashFlowLayout : public QLayout {
public:
    DashFlowLayout(int across, int down, QWidget* parent = nullptr);
    ~DashFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    int place(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int across_, down_;
};

// The widths `count` panels get in a row of `width`, `gap` apart, by their
// flex factors (missing or non-positive factors count as 1).
std::vector<int> dashFlexWidths(int width, const QList<int>& flex, int gap, int count);

// The height an item needs at `width` so that nothing in it is squeezed:
// its height for width where it has one, else its minimum height.
int dashNeededHeight(QLayoutItem* item, int width);
// Its natural height at `width`: height for width, else the size hint.
int dashPreferredHeight(QLayoutItem* item, int width);
