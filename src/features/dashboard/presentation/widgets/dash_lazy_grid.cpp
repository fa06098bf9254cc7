/*
 * Shows a long list of tiles as a column of rows whose tiles are made by a callback when the
 * column asks for a row. The width sets the number of columns: the constructor and resizeEvent
 * pass it to setColumns, which hands the column a new row count and row builder.
 */
#include "features/dashboard/presentation/widgets/dash_lazy_grid.h"

#include "core/ui/lazy_column.h"
#include "features/dashboard/presentation/widgets/dash_layouts.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QResizeEvent>
#include <QVBoxLayout>


namespace {

// One row of the grid: `columns` tiles wide, the last row's tiles at the left.
class GridRow final : public QWidget {
public:
    // The column count is fixed, not taken from the number of tiles, so a short last row keeps the
    // tile width of the full ones.
    GridRow(QList<QWidget*> tiles, int columns, double aspect) {
        auto* grid = new DashGridLayout(this);
        grid->setRules([columns](int) { return columns; }, [aspect](int) { return aspect; });
        for (QWidget* t : tiles) grid->addWidget(t);
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
    }
};

}  // namespace

DashLazyGrid::DashLazyGrid(int count, BuildTile tile, double minTileWidth, double childAspectRatio,
                           QWidget* parent)
    : QWidget(parent), count_(std::max(0, count)), tile_(std::move(tile)), minTileWidth_(minTileWidth),
      aspect_(childAspectRatio), rows_(new ui::LazyColumn(this)) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(rows_);
    rows_->setGap(DashGridLayout::gap);
    setColumns(DashAutoGrid::columnsFor(width(), minTileWidth_));
}

void DashLazyGrid::setColumns(int columns) {
    // Resizing within the same column count keeps the built rows. columns_ starts at 0, so the
    // constructor's first call gets through.
    if (columns == columns_) return;
    columns_ = columns;
    // Rounds up: 10 tiles in 4 columns make 3 rows, and the last one builds just tiles 8 and 9.
    const int rowCount = (count_ + columns - 1) / columns;
    rows_->setRows(rowCount, [this, columns](int row) -> QWidget* {
        QList<QWidget*> tiles;
        for (int i = row * columns; i < std::min(count_, (row + 1) * columns); ++i) tiles << tile_(i);
        return new GridRow(tiles, columns, aspect_);
    });
}

QWidget* DashLazyGrid::tile(int index) const {
    if (index < 0 || index >= count_ || columns_ <= 0) return nullptr;
    // Reverses the builder's numbering: with 4 columns, index 9 is row 2, place 1.
    QWidget* row = rows_->rowWidget(index / columns_);
    if (!row || !row->layout()) return nullptr;
    QLayoutItem* item = row->layout()->itemAt(index % columns_);
    return item ? item->widget() : nullptr;
}

void DashLazyGrid::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    setColumns(DashAutoGrid::columnsFor(e->size().width(), minTileWidth_));
}
