#pragma once

#include "core/services/dashboard_service.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class DashAutoGrid;

// The signed-in user's live figures: one tile per figure the server lists
// (GET "/me/dashboard"), in the server's order, in a DashAutoGrid (least tile
// width 230, ratio 2.4) with 4 pixels below it. Loads once, when it is made;
// takes no room and shows nothing while the figures are on their way, when
// the list is empty and after any failure, which it swallows. Tiles take no
// taps.
class LiveDashboardStats : public QWidget {
    Q_OBJECT
public:
    explicit LiveDashboardStats(QWidget* parent = nullptr);

    // The tile colour of the figure at `position`: five colours in turn.
    static QColor colorAt(int position);
    // The tile icon of a label: its first word, lower-cased (split at single
    // blanks), looked up in the icon table; insights_rounded for any other.
    static QString iconFor(const QString& label);

    // The figures once they arrived; none before, and for good after a failure.
    const std::optional<DashboardData>& data() const { return data_; }
    // The grid, once there are figures to show.
    DashAutoGrid* grid() const { return grid_; }

private:
    void load();
    void apply(DashboardData data);

    std::optional<DashboardData> data_;
    DashAutoGrid* grid_ = nullptr;
};

// One tile of the live counters: on dashCardDecoration, the tinted icon
// square, the muted label (one line, cut with an ellipsis) over the value
// (shrunk to fit, never enlarged).
class LiveStatTile : public QWidget {
    Q_OBJECT
public:
    LiveStatTile(const DashStat& stat, const QColor& color, QWidget* parent = nullptr);
    QString label() const { return stat_.label; }
    QString value() const { return stat_.value; }
    QColor color() const { return color_; }
    QString icon() const { return icon_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    DashStat stat_;
    QColor color_;
    QString icon_;
};
