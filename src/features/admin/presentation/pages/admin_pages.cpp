/*
 * Turns the server's texts, time stamps, roles and statuses into what the administration screens
 * show, and lays out the frames those screens share. Time stamps pass through readMoment(), which
 * checks and parses the text, and are then made local either by Qt or, for long lists, by the C
 * library in JoinedDates. The layout half either builds a complete screen from a description or
 * gives a list screen an empty box, whose content replaceContent() then swaps.
 */
#include "features/admin/presentation/pages/admin_pages.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <ctime>

namespace admin {

std::optional<QString> text(const Json& object, const char* key) {
    // Anything but an object counts as having no members, so callers may pass a value of any JSON
    // type.
    if (!object.is_object()) return std::nullopt;
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    return textOf(*it);
}

namespace {

// What parseMoment reads; `zoned`: a moment with a zone, not yet made local.
std::optional<QDateTime> readMoment(const QString& raw, bool& zoned) {
    // Cleared first so that each early return leaves it false.
    zoned = false;
    const QString t = raw.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // One pattern a thread: a pattern's matches take its lock, and the
    // stamps of a long list are read on several threads at once.
    thread_local const QRegularExpression dateOnly(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (dateOnly.match(t).hasMatch()) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        // The pattern checks digits only: "2026-02-30" matches it and is turned away here.
        if (!d.isValid()) return std::nullopt;
        return QDateTime(d, QTime(0, 0));
    }
    // "2026-03-05 14:05:00" reads like the "T" form; fractions beyond
    // milliseconds (as Laravel sends them) are cut to milliseconds.
    thread_local const QRegularExpression shape(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})[T ](\\d{2}:\\d{2}(?::\\d{2})?)(?:\\.(\\d+))?(Z|[+-]\\d{2}(?::?\\d{2})?)?$"));
    const QRegularExpressionMatch m = shape.match(t);
    if (!m.hasMatch()) return std::nullopt;
    QString normal = m.captured(1) + QLatin1Char('T') + m.captured(2);
    // The fraction is brought to exactly three digits: "5" becomes "500" and "123456" becomes
    // "123".
    if (m.capturedLength(3) > 0) normal += QLatin1Char('.') + m.captured(3).left(3).leftJustified(3, QLatin1Char('0'));
    QString zone = m.captured(4);
    if (zone.size() == 5) zone.insert(3, QLatin1Char(':'));  // +0100 -> +01:00
    normal += zone;
    const QDateTime dt = QDateTime::fromString(normal, m.capturedLength(3) > 0 ? Qt::ISODateWithMs : Qt::ISODate);
    // Catches values that fit the pattern but do not exist, such as month 13.
    if (!dt.isValid()) return std::nullopt;
    // Also set for a time without a zone. Qt reads that as local time, so toLocalTime() leaves it
    // alone, and JoinedDates::of() tells it apart by its timeSpec().
    zoned = true;
    return dt;
}

}  // namespace

std::optional<QDateTime> parseMoment(const QString& raw) {
    bool zoned = false;
    const std::optional<QDateTime> dt = readMoment(raw, zoned);
    if (!dt || !zoned) return dt;
    return dt->toLocalTime();
}

QString monthAbbreviation(int month) {
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // A month outside 1 to 12 gives an empty text, which keeps the index inside the table.
    return month >= 1 && month <= 12 ? QString::fromLatin1(names[month - 1]) : QString();
}

namespace {

QString shownDate(const QDate& d) {
    return monthAbbreviation(d.month()) + QLatin1Char(' ') + QString::number(d.day()) + QStringLiteral(", ") +
           QString::number(d.year());
}

}  // namespace

QString joinedDate(const std::optional<QString>& stamp) {
    // The day shown is the local one: "2026-03-05T23:30:00Z" reads "Mar 6, 2026" in a zone two
    // hours ahead of UTC. A date alone has no zone and keeps its day.
    const std::optional<QDateTime> dt = stamp ? parseMoment(*stamp) : std::nullopt;
    if (!dt) return QStringLiteral("\u2014");
    return shownDate(dt->date());
}

JoinedDates::JoinedDates() {
#ifdef Q_OS_UNIX
    // localtime_r is not required to read the zone itself, so it has to be set up before of() is
    // called. The zone lives in the C library, which is why the object has no fields.
    tzset();
#endif
}

QString JoinedDates::of(const std::optional<QString>& stamp) const {
    bool zoned = false;
    const std::optional<QDateTime> dt = stamp ? readMoment(*stamp, zoned) : std::nullopt;
    if (!dt) return QStringLiteral("\u2014");
    if (!zoned) return shownDate(dt->date());
#ifdef Q_OS_UNIX
    // (A moment without a zone is local already, and stays as Qt has it.)
    // Between 1971 and 2037 Qt makes a moment local with the C library's
    // localtime_r, after reading the zone again each time (under the C
    // library's lock, from the file system); here the zone was read once.
    const qint64 secs = dt->toSecsSinceEpoch();
    const bool fixed = dt->timeSpec() == Qt::UTC || dt->timeSpec() == Qt::OffsetFromUTC;
    // The limits are 1971-01-01 and 2038-01-01 in UTC: 365 * 86400 is 31536000, the first second
    // of 1971, and the upper limit is excluded. Other moments go to Qt below.
    if (fixed && secs >= qint64(365) * 86400 && secs < qint64(2145916800)) {
        const time_t t = time_t(secs);
        tm local{};
        // tm counts years from 1900 and months from 0, so 126 and 2 stand for March 2026. If the
        // call fails it returns null and Qt does the conversion.
        if (localtime_r(&t, &local)) return shownDate(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
    }
#endif
    return shownDate(dt->toLocalTime().date());
}

QString roleLabel(const std::optional<QString>& role) {
    if (!role) return QStringLiteral("\u2014");
    static const std::pair<const char*, const char*> labels[] = {
        {"teacher", "Teacher"},           {"student", "Student"},
        {"parent", "Parent"},             {"school_admin", "School Admin"},
        {"district_officer", "District Officer"}, {"gov_officer", "Gov Officer"},
        {"curriculum_authority", "Curriculum Authority"}, {"seller", "Seller"},
        {"buyer", "Buyer"},               {"admin", "Admin"}};
    for (const auto& [key, label] : labels)
        if (*role == QLatin1String(key)) return QString::fromLatin1(label);
    return *role;
}

QColor statusColor(const std::optional<QString>& status) {
    const QString s = status.value_or(QStringLiteral("active"));
    if (s == QLatin1String("active")) return palette::green;
    if (s == QLatin1String("suspended")) return palette::amber;
    if (s == QLatin1String("banned")) return palette::red;
    return palette::accent;
}

}  // namespace admin

#include "core/ui/palette.h"
#include "features/admin/presentation/widgets/admin_controls.h"
#include "features/admin/presentation/widgets/admin_kit.h"
#include "features/admin/presentation/widgets/admin_table.h"

#include <QVBoxLayout>

namespace admin {

void buildPlaceholderScreen(QWidget* page, const PlaceholderScreen& screen) {
    QList<QWidget*> actions;
    // The label decides whether there is a button; actionIcon is read only when a label is set.
    if (screen.actionLabel)
        actions << new AdminActionButton(QString::fromLatin1(screen.actionIcon), QString::fromUtf8(screen.actionLabel),
                                         screen.actionOutlined);
    QList<QWidget*> children;
    if (!screen.stats.isEmpty()) {
        QList<QWidget*> cards;
        // Labels and values are read as UTF-8 because a value may be a dash outside Latin-1.
        for (const ZeroStat& s : screen.stats)
            cards << new AdminStatCard({QString::fromLatin1(s.icon), s.color, QString::fromUtf8(s.label),
                                        QString::fromUtf8(s.value), std::nullopt, std::nullopt, std::nullopt});
        children << adminStatGrid(cards) << dashGap(20);
    }
    AdminTable::Fields f;
    f.title = QString::fromUtf8(screen.tableTitle);
    // Titles and flex values are appended together, so the same index in both lists means the same
    // column.
    for (const Column& c : screen.columns) {
        f.columns << QString::fromUtf8(c.title);
        f.flex << c.flex;
    }
    f.filters = screen.filters;
    f.searchHint = QString::fromUtf8(screen.searchHint);
    f.entityNoun = QStringLiteral("record");
    children << new AdminTable(std::move(f));
    auto* scaffold = new AdminScaffold(QString::fromUtf8(screen.title), QString::fromUtf8(screen.subtitle), actions,
                                       children, page);
    // The page must not have a layout yet, since Qt does not replace an existing one.
    auto* root = new QVBoxLayout(page);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scaffold);
}

}  // namespace admin

namespace admin {

QVBoxLayout* listScreenFrame(QWidget* page, const QString& title, const QString& subtitle, std::function<void()> refresh,
                             AdminScaffold** scaffold) {
    auto* frame = new AdminScaffold(
        title, subtitle,
        {new AdminActionButton(QStringLiteral("refresh_rounded"), QStringLiteral("Refresh"), true, std::move(refresh))}, {},
        page);
    auto* holder = new QWidget;
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(0, 0, 0, 0);
    // Above the frame's closing stretch.
    frame->column()->insertWidget(frame->column()->count() - 1, holder);
    // The holder goes in before the last item: in a column of 3 items it gets index 2 and the
    // stretch moves to 3.
    auto* root = new QVBoxLayout(page);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(frame);
    // Callers that do not need the scaffold pass null.
    if (scaffold) *scaffold = frame;
    return box;
}

void replaceContent(QVBoxLayout* box, QWidget*& shown, QWidget* next) {
    // `shown` is null the first time. The old widget is hidden at once but deleted later, so this
    // can be called from one of its own signal handlers.
    if (shown) {
        shown->hide();
        shown->deleteLater();
    }
    // `shown` is a reference to the caller's pointer, so the caller holds the new widget from here
    // on and not the one about to be deleted.
    shown = next;
    box->addWidget(next);
    next->show();
}

}  // namespace admin
