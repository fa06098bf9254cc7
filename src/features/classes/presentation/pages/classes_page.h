#pragma once

#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

class DashMutedEmptyState;

// The classes at "/classes": no classes to list yet, so an empty state worded
// for the signed-in user's role (courses for a student, classes for everyone
// else) and, for every role but student, a "Create Class" action that does
// not react. Follows the session: a change of user rewords it in place.
class ClassesPage : public DashScaffold {
    Q_OBJECT
public:
    explicit ClassesPage(QWidget* parent = nullptr);

private:
    struct State {
        bool student = false;
    };
    void apply();

    State state_;
    QWidget* createClass_;
    QWidget* actionGap_;
    DashMutedEmptyState* empty_;
};
