#pragma once

#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

// The calendar at "/calendar": the month grid of June 2026 beside (or above)
// the upcoming events, fixed sample content. It reads no data, reaches no
// server and does not follow today's date; "New Event", the month chevrons,
// the days and the events take no taps.
class CalendarPage : public DashScaffold {
    Q_OBJECT
public:
    // The month and the events stand side by side from this width of their
    // block on.
    static constexpr int sideBySideFrom = 900;

    explicit CalendarPage(QWidget* parent = nullptr);
};
