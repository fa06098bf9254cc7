#pragma once

#include "features/dashboard/presentation/pages/role_dashboard_frame.h"

#include <QString>

class DashColumnsGrid;
class DashHeroBanner;
class LiveDashboardStats;

// The teacher's home at "/teacher": the greeting by the local hour, the fixed
// picture of a teaching day in a wide layout (1100 and more of its own width)
// and a narrow one with the live counters and the assistant card, whose
// prompts open the AI studio. Nothing else leads anywhere.
class TeacherDashboardPage : public RoleDashboardFrame {
    Q_OBJECT
public:
    explicit TeacherDashboardPage(QWidget* parent = nullptr);

    // "Good morning" up to 11 o'clock, "Good afternoon" 12 to 16, "Good
    // evening" from 17; then ", " and the trimmed first name, and "! 👋"
    // (no comma without a name).
    static QString greetingFor(const QString& firstName, int hour);
    // The statistic cards' ratio (width / height) at a column count.
    static double statAspectFor(int columns);
    // The narrow layout's statistic columns at a page width.
    static int narrowColumnsFor(int width) { return width >= 720 ? 3 : 2; }

    DashHeroBanner* hero() const { return hero_; }
    DashColumnsGrid* statGrid() const { return stats_; }

protected:
    void build(bool wide, QVBoxLayout* column) override;
    void widthChanged(int width) override;

private:
    // The greeting for the current user and the scope's clock.
    QString greeting() const;
    void buildNarrow(QVBoxLayout* column);
    void buildWide(QVBoxLayout* column);

    DashHeroBanner* hero_ = nullptr;
    DashColumnsGrid* stats_ = nullptr;
    // Made with the first narrow layout, kept afterwards.
    LiveDashboardStats* live_ = nullptr;
};
