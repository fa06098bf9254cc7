#pragma once

#include "features/dashboard/presentation/pages/role_dashboard_frame.h"

#include <QString>

#include <utility>

class DashColumnsGrid;
class DashHeroBanner;
class LiveDashboardStats;

// The student's home at "/student": the greeting, the live counters, six
// fixed statistic cards whose columns follow the window's width, the
// "Continue Learning" and "Today's Schedule" panels and the weekly chart.
// Only the banner's "View My Schedule" leads anywhere ("/live-classes").
class StudentDashboardPage : public RoleDashboardFrame {
    Q_OBJECT
public:
    explicit StudentDashboardPage(QWidget* parent = nullptr);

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
    LiveDashboardStats* live_;
};
