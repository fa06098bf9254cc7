#pragma once

#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QColor>
#include <QString>

#include <vector>

// The live classes at "/live-classes": the status filter and six sample
// online classes (one live, three upcoming, two recorded), fixed content that
// reaches no server. "Host a Class" does not react; "Join Now", "Set
// Reminder" and "Watch Recording" ripple and do nothing; the filter only
// moves its own highlight and never hides a card.
class LiveClassesPage : public DashScaffold {
    Q_OBJECT
public:
    struct LiveClass {
        QString title;
        QString teacher;
        QString when;
        QString status;  // "live", "upcoming" or "recorded"
        QColor color;
    };
    static const std::vector<LiveClass>& samples();

    explicit LiveClassesPage(QWidget* parent = nullptr);
};
