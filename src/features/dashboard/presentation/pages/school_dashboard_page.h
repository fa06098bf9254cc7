#pragma once

#include "features/dashboard/presentation/pages/role_dashboard_frame.h"

#include <QString>

#include <utility>

class DashColumnsGrid;
class DashHeroBanner;

// The school administrator's home at "/school": the greeting and a fixed
// overview (six statistic cards reading zero or a dash, whose columns follow
// the window's width, the weekly chart and an empty "Top Performing Classes"
// card). No live counters, no service; nothing leads anywhere.
class SchoolDashboardPage : public RoleDashboardFrame {
    Q_OBJECT
public:
    explicit SchoolDashboardPage(QWidget* parent = nullptr);

    // "Good morning, " + first name + "! 👋", whatever the hour.
    static QString greetingFor(const QString& firstName);
    // Columns and card ratio of the statistic grid at a window width.
    static std::pair<int, double> statGridFor(int windowWidth);

    DashHeroBanner* hero() const { return hero_; }
    DashColumnsGrid* statGrid() const { return stats_; }

protected:
    void build(bool wide, QVBoxLayout* column) override;

private:
    DashHeroBanner* hero_ = nullptr;
    DashColumnsGrid* stats_ = nullptr;
};
