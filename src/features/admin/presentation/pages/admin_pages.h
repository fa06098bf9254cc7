#pragma once

#include "core/json/json.h"
#include "core/network/api_result.h"
#include "core/network/list_load.h"
#include "core/ui/palette.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the administration list screens share: reading the server's texts
// and time stamps the way the console shows them.
namespace admin {

// A member's text form; none when it is absent or null.
std::optional<QString> text(const Json& object, const char* key);

// An ISO 8601 date, with or without a time of day, as a local moment; none
// for anything else. A date alone is that day's local midnight.
std::optional<QDateTime> parseMoment(const QString& text);

// "Mar 5, 2026" in local time; "—" for a missing, empty or unreadable stamp.
QString joinedDate(const std::optional<QString>& stamp);

// joinedDate for the stamps of a long list, from several threads at once:
// the time zone is read once, when this is made, instead of for each stamp.
class JoinedDates {
public:
    JoinedDates();
    QString of(const std::optional<QString>& stamp) const;
};

// The server's role as the user list names it ("gov_officer" Gov Officer);
// "—" without one, any unknown text unchanged.
QString roleLabel(const std::optional<QString>& role);

// "active" green, "suspended" amber, "banned" red (exact), else blue; an
// absent status counts as "active".
QColor statusColor(const std::optional<QString>& status);

// The English abbreviation of a month, 1 to 12.
QString monthAbbreviation(int month);

}  // namespace admin

class QWidget;

// The administration screens without data behind them yet: a header (with
// at most one button, which does nothing), counter tiles that all read zero
// or a dash, and an empty table with its columns, filters and search hint.
namespace admin {

struct ZeroStat {
    const char* label;
    const char* icon;
    QColor color;
    const char* value;
};

struct Column {
    const char* title;
    int flex;
};

struct PlaceholderScreen {
    const char* title;
    const char* subtitle;
    const char* actionLabel = nullptr;  // none: no header button
    const char* actionIcon = nullptr;
    bool actionOutlined = false;
    QList<ZeroStat> stats;               // may be empty: the table follows the header
    const char* tableTitle;
    QList<Column> columns;
    QStringList filters;
    const char* searchHint;
};

// Lays the screen out in `page`.
void buildPlaceholderScreen(QWidget* page, const PlaceholderScreen& screen);

}  // namespace admin

class AdminScaffold;
class QVBoxLayout;

namespace admin {

// The course of a list screen's load (core); adminLoadContent shows it.
using ListLoad = ::ListLoad;

// A list screen's frame filling `page`: the header with its "Refresh"
// button running `refresh`, and the box below the header for the content.
QVBoxLayout* listScreenFrame(QWidget* page, const QString& title, const QString& subtitle, std::function<void()> refresh,
                             AdminScaffold** scaffold);

// Puts `next` in `box` in the place of `shown`, which goes.
void replaceContent(QVBoxLayout* box, QWidget*& shown, QWidget* next);

}  // namespace admin
