#pragma once

#include <QWidget>

#include <functional>

namespace ui {
class LazyColumn;
}

// The responsive grid of DashAutoGrid (columns = ⌊width / minTileWidth⌋
// held between 1 and 6, tiles of equal width as high as the ratio gives,
// 16 apart across and down) for a list of any length: a row of tiles
// is built when it comes into view, and the rows out of view are let go.
class DashLazyGrid : public QWidget {
    Q_OBJECT
public:
    using BuildTile = std::function<QWidget*(int index)>;

    DashLazyGrid(int count, BuildTile tile, double minTileWidth, double childAspectRatio,
                 QWidget* parent = nullptr);

    int count() const { return count_; }
    int columns() const { return columns_; }
    ui::LazyColumn* rows() const { return rows_; }
    // The tile of item `index` while it is built, else null.
    QWidget* tile(int index) const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void setColumns(int columns);

    int count_;
    BuildTile tile_;
    double minTileWidth_, aspect_;
    int columns_ = 0;
    ui::LazyColumn* rows_;
};
