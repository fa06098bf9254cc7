#include "features/calendar/presentation/pages/calendar_page.h"

CalendarPage::CalendarPage() : PlaceholderPage(QStringLiteral("Calendar"), QStringLiteral("/calendar")) {}
