#pragma once

#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

// The tests and quizzes at "/tests": three summary cards with fixed empty
// figures over an empty state. No action, no server.
class TestsQuizzesPage : public DashScaffold {
    Q_OBJECT
public:
    // One summary card of the row at the top.
    static MiniStatCard* stat(const QString& value, const QString& label, const QString& icon, const QColor& color);

    explicit TestsQuizzesPage(QWidget* parent = nullptr);
};
