#pragma once

#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QColor>
#include <QString>

#include <vector>

// A teacher's class list at "/students": three counters, a search field, the
// class filter and eight sample students with their progress and attendance.
// Fixed content that reaches no server: "Add Student" does not react, the
// search filters nothing, a filter chip only moves its own highlight and the
// cards take no taps.
class StudentsPage : public DashScaffold {
    Q_OBJECT
public:
    struct Student {
        QString name;
        QString classLabel;
        double progress;  // 0..1
        int attendance;   // per cent
        QColor accent;
    };
    static const std::vector<Student>& samples();

    // One counter of the row at the top.
    static MiniStatCard* miniStat(const QString& value, const QString& label, const QString& icon,
                                  const QColor& color);

    explicit StudentsPage(QWidget* parent = nullptr);
};
