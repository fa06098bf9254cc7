#pragma once

#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

// The analytics centre at "/analytics", home of district and government
// officers: the user's live counters from the server, then fixed placeholder
// content (the period filter, four statistics without values, the weekly
// chart beside or above an empty subject breakdown, and an empty top
// performers card). "Export" does not react; the period filter changes
// nothing but its own highlight.
class AnalyticsCenterPage : public DashScaffold {
    Q_OBJECT
public:
    // The chart and the subject breakdown stand side by side from this
    // width of their block on.
    static constexpr int sideBySideFrom = 900;

    explicit AnalyticsCenterPage(QWidget* parent = nullptr);
};
