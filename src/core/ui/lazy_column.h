#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

namespace ui {

// A column of `count` rows of which only those in view (and a margin around
// it) exist as widgets: a row is built when it scrolls into view and deleted
// when it has been out of view for a while, so a list of any length costs
// what its screenful costs. It sits anywhere inside a scroll area (or a
// plain window) and follows the scrolling of every scroll area around it.
//
// Rows span the column's width. A row never built counts as tall as the
// rows built so far (rows of one list are mostly alike); a row's own height
// replaces that once it is built, and the rows after it move.
//
// The rows in view are real widgets, so screen readers, the mouse and the
// keyboard reach them as any other; Tab goes from one row to the next in
// index order, bringing each into view. The row holding the focus stays
// built while it is out of view.
class LazyColumn : public QWidget {
    Q_OBJECT
public:
    using Build = std::function<QWidget*(int index)>;
    // Paints the gap between two rows (a divider), in column coordinates.
    using PaintGap = std::function<void(QPainter& p, const QRect& gap)>;

    explicit LazyColumn(QWidget* parent = nullptr);
    ~LazyColumn() override;

    // Replaces every row: `build` makes row `index` (0 to count - 1) when it
    // comes into view; the column owns what it returns.
    void setRows(int count, Build build);
    int count() const { return count_; }
    void setGap(int gap, PaintGap paint = {});
    // How far beyond the view rows are built, in pixels.
    void setMargin(int pixels);

    // The widget of row `index`, or null while it is not built.
    QWidget* rowWidget(int index) const;
    // The row a widget belongs to (the row itself or anything in it); -1 otherwise.
    int rowOf(const QWidget* w) const;
    // The built rows' indexes, in order.
    std::vector<int> builtRows() const;
    // The top of row `index` and its height as the column lays it out now.
    QRect rowRect(int index) const;
    // Scrolls the scroll areas around the column so that row `index` shows
    // (building it); returns its widget.
    QWidget* scrollToRow(int index);
    // Rows built since the rows were set (tests).
    int builtTotal() const { return builtTotal_; }

    QSize sizeHint() const override;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    int heightOf(int index) const;
    // Row `index` takes height `h` (-1: not known); the rows' tops follow in O(log n).
    void setHeight(int index, int h);
    void forgetHeights();
    int estimate() const;
    // The top of row `index` (0 to count): the rows before it and their gaps.
    int topOf(int index) const;
    int totalHeight() const;
    void relayout();
    int indexAt(int y) const;
    // The part of the column that shows, in its coordinates (empty when none).
    QRect viewRect() const;
    void watchAncestors();
    void refresh();
    void dropAll();
    int measure(QWidget* row) const;
    void remeasureBuilt();
    static void layOut(QWidget* row);
    void orderTabs();
    void settleAncestors();

    int count_ = 0;
    Build build_;
    int gap_ = 0;
    PaintGap paintGap_;
    int margin_ = 240;
    int estimate_ = 0;
    std::vector<int> heights_;  // -1: never built at this width
    // Fenwick trees over the rows: the known heights' sum and how many are
    // known, so a row's top is the known heights before it plus the
    // estimate for the rest, and a new height moves no stored top.
    std::vector<qint64> knownSum_;
    std::vector<int> knownCount_;
    std::map<int, QWidget*> rows_;
    std::vector<QPointer<QObject>> watched_;
    bool refreshing_ = false;
    bool refreshAgain_ = false;
    std::vector<int> unordered_;  // rows built whose controls Tab does not reach in order yet
    int builtTotal_ = 0;
    bool settle_ = false;  // a new height is taken up by the widgets around at once
    int laidWidth_ = -1;
};

}  // namespace ui
