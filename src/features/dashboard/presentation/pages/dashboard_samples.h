#pragma once

#include "features/dashboard/presentation/widgets/dashboard_stats.h"

#include <QString>

#include <vector>

// Fixed sample content shared by the role dashboards.
namespace dashboard_samples {

// The sample teachers: one per row of the student's schedule; the first two
// also write to the parent.
inline const QString teacher1 = QStringLiteral("Mr. Adomako");
inline const QString teacher2 = QStringLiteral("Mrs. Quaye");
inline const QString teacher3 = QStringLiteral("Ms. Darko");

// A statistic card of a fixed table.
struct StatRow {
    const char* label;
    const char* value;
    const char* icon;
    QColor color;
    const char* delta;
    bool positive;
    std::vector<double> spark;
    const char* caption;
};

inline DashStatCard* statCard(const StatRow& s) {
    return new DashStatCard({QString::fromLatin1(s.icon), s.color, QString::fromUtf8(s.label), QString::fromUtf8(s.value),
                             QString::fromUtf8(s.delta), s.positive, QString::fromUtf8(s.caption), s.spark});
}

}  // namespace dashboard_samples
