#pragma once

#include "features/dashboard/presentation/pages/role_dashboard_frame.h"

#include <QString>

#include <utility>

class DashColumnsGrid;
class DashHeroBanner;
class LiveDashboardStats;

// The parent's home at "/parent": the greeting, the child card, the live
// counters, four fixed statistic cards whose columns follow the window's
// width, the weekly chart and the messages. Nothing leads anywhere; "View
// Details" ripples.
class ParentDashboardPage : public RoleDashboardFrame {
    Q_OBJECT
public:
    // The sample child.
    static const QString childName;
    static const QString childFirstName;

    explicit ParentDashboardPage(QWidget* parent = nullptr);

    // "Welcome back, " + first name + "! 👋".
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
