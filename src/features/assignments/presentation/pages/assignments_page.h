#pragma once

#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QColor>
#include <QString>

#include <vector>

// The assignments overview at "/assignments": three counters, the filter row
// and six sample assignments, fixed content that reaches no server. Nothing
// here leads anywhere: "New Assignment" does not react, a filter chip only
// moves its own highlight and the rows take no taps.
class AssignmentsPage : public DashScaffold {
    Q_OBJECT
public:
    struct Assignment {
        QString title;
        QString classLabel;
        QString due;
        int submitted;
        int classSize;
        QString status;
        QColor accent;
    };
    static const std::vector<Assignment>& samples();

    // The status pill's colour: blue for "Active", green for "Graded", red
    // for "Overdue", grey for anything else.
    static QColor statusColor(const QString& status);
    // One counter of the row at the top.
    static MiniStatCard* stat(const QString& value, const QString& label, const QString& icon, const QColor& color);

    explicit AssignmentsPage(QWidget* parent = nullptr);
};
