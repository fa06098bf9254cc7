#pragma once

#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <vector>

// The week's lesson plans at "/lesson-planner": the week filter and four
// sample lessons with their learning objectives, fixed content that reaches
// no server. "AI Lesson" does not react and a filter chip only moves its own
// highlight.
class LessonPlannerPage : public DashScaffold {
    Q_OBJECT
public:
    struct Lesson {
        QString day;
        QString title;
        QString classLabel;
        QString time;
        QStringList objectives;
        QString status;
        QColor accent;
    };
    static const std::vector<Lesson>& samples();
    // Green for exactly "Published", grey for anything else.
    static QColor statusColor(const QString& status);

    explicit LessonPlannerPage(QWidget* parent = nullptr);
};
