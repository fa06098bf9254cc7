#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

class DashColumnsGrid;
class QScrollArea;
class QVBoxLayout;

// Makes `grid` count its columns from the width of the whole window: `rule`
// gives the columns and the tile ratio for a window width.
void followWindowWidth(DashColumnsGrid* grid, std::function<std::pair<int, double>(int windowWidth)> rule);

// The frame of the role dashboards: the page background (the highest
// surface-container colour at 35 %), one vertical scrolling column whose items
// stretch to the full width, and the choice between the wide and the narrow
// layout by the width the page itself receives (1100 and more is wide). A
// change of layout builds the column afresh; widgets with a state of their
// own (the live counters) are kept across it with keep().
class RoleDashboardFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideFrom = 1100;

    bool isWide() const { return mode_ == 1; }
    // The column built for the current layout; null before the width is known.
    QWidget* content() const { return content_; }
    // The column's padding: 28 on every side when wide, 16 when narrow.
    static int paddingFor(bool wide) { return wide ? 28 : 16; }

protected:
    explicit RoleDashboardFrame(QWidget* parent = nullptr);

    // Call at the end of the screen's constructor: from then on the page
    // follows its width.
    void start();
    // Fills the column of one layout.
    virtual void build(bool wide, QVBoxLayout* column) = 0;
    // Every width report, after a rebuild when the layout changed.
    virtual void widthChanged(int width) { Q_UNUSED(width); }

    // Places a kept widget into `column` (its own visibility decides whether it shows).
    void place(QWidget* kept, QVBoxLayout* column);
    // Hands a widget to the frame, so that a rebuild does not destroy it.
    void keep(QWidget* widget);

    void paintEvent(QPaintEvent* e) override;

private:
    void onWidth(int width);
    void rebuild(bool wide);

    int mode_ = -1;  // -1: nothing built yet, 0 narrow, 1 wide
    QScrollArea* scroll_;
    QWidget* content_ = nullptr;
    QWidget* parking_;
    QList<QPointer<QWidget>> kept_;
};
