/*
 * Lists the devices bound to accounts and lets an administrator free one of them. load() fetches
 * the list into state_ and apply() rebuilds the view from it, so a handler changes the state first
 * and calls apply() afterwards. release() asks for confirmation, then sends the request through
 * runChange under a key made from the device id. Whether a release is running is read from the
 * shared PendingRequests and not from a member, so a page opened later sees it too. The page
 * redraws when a pending request ends and loads again when the device list is reported as changed.
 */
#include "features/admin/presentation/pages/admin_devices_page.h"

#include "core/services/admin_api.h"
#include "core/ui/changes.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/lazy_column.h"
#include "core/ui/overlay_host.h"
#include "features/admin/presentation/pages/admin_pages.h"
#include "features/admin/presentation/widgets/admin_controls.h"
#include "features/admin/presentation/widgets/admin_kit.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QSet>
#include <QVBoxLayout>

using ui::Label;

namespace {

// Shared by both ends of a release: the handler of a page that still exists and the one that has
// only the window left.
const QString kReleased = QStringLiteral("Device released \u2014 the account can now be used on a new device.");

// Only an absent platform becomes "Unknown"; a present text, even an empty one, is kept. The tile
// and platformCount() both read the platform here, so they agree on it.
QString platformOf(const AdminDevice& device) { return device.platform.value_or(QStringLiteral("Unknown")); }

// The account's name, else its e-mail, else `fallback`.
QString accountName(const AdminDevice& device, const QString& fallback) {
    // value_or() looks at presence and not at content, so the e-mail is used only when the name is
    // absent, and `fallback` only when both are.
    return device.userName.value_or(device.userEmail.value_or(fallback));
}

// One bound device: the platform's icon, the account, the line of e-mail,
// platform and place, the last activity and "Release" (busy while its
// release runs).
QWidget* deviceTile(const AdminDevice& device, bool releasing, std::function<void()> onRelease) {
    auto* tile = new QWidget;
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 10, 0, 10);
    row->setSpacing(14);
    const QString platform = platformOf(device);
    row->addWidget(new DashIconTile(AdminDevicesPage::platformIcon(platform), 42, 12, 21, dash::accent, 0.12, tile), 0,
                   Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString title = accountName(device, QStringLiteral("Unknown account"));
    texts->addWidget(dashLabel(title, dash::text(dash::type::label, 700), Label::Overflow::Ellipsis, tile));
    QStringList parts;
    // Empty parts are dropped before joining, so no separator stands alone: with no e-mail,
    // platform "android" and place "Accra" the line reads "android · Accra".
    for (const QString& part : {device.userEmail.value_or(QString()), platform, device.lastLocation.value_or(QString())})
        if (!part.isEmpty()) parts << part;
    texts->addWidget(dashLabel(parts.join(QStringLiteral(" \u00b7 ")), dash::text(dash::type::meta, 500, dash::mutedColor()),
                               Label::Overflow::Ellipsis, tile));
    // lastSeen() answers an empty text when there is no readable stamp, and the tile then has no
    // activity line at all.
    const QString seen = AdminDevicesPage::lastSeen(device.lastSeenAt);
    if (!seen.isEmpty())
        texts->addWidget(dashLabel(QStringLiteral("Last active ") + seen, dash::text(dash::type::footnote, 500, dash::mutedColor()),
                                   Label::Overflow::Ellipsis, tile));
    row->addLayout(texts, 1);
    AdminButton::Look look;
    look.border = dash::withAlpha(dash::red, 0.5);
    look.labelColor = dash::readableColor(dash::red);
    look.radius = 10;
    look.padding = QMargins(12, 8, 14, 8);
    look.fontSize = 13;
    look.iconSize = 17;
    auto* button = new AdminButton(QStringLiteral("Release"), QStringLiteral("lock_open_rounded"), look,
                                   std::move(onRelease), tile);
    // Screen readers hear whose device it releases.
    button->setAccessibleName(QStringLiteral("Release ") + title);
    button->setBusyRing(16, 2, dash::red);
    // The flag is fixed when the tile is made. A tile turns busy or free only because apply()
    // builds the list anew.
    button->setBusy(releasing);
    row->addWidget(button, 0, Qt::AlignVCenter);
    return tile;
}

}  // namespace

AdminDevicesPage::AdminDevicesPage(QWidget* parent) : QWidget(parent) {
    // The frame comes first: it supplies content_, which apply() fills, and sets scaffold_. load()
    // calls apply() at once, so neither may run before this.
    content_ = admin::listScreenFrame(this, QStringLiteral("Authorized Devices"),
                                      QStringLiteral("Strict one-account-per-device. Release a device when a user changes or replaces theirs."),
                                      [this] { load(); }, &scaffold_);
    // The same list name stands in the notice of release(), which is how a release that outlives
    // its page reaches a newer one.
    changes::reloadOn(this, {changes::adminDevices}, [this] { load(); });
    // A release begun on an earlier opening of the page frees its tile here.
    connect(&PendingRequests::instance(), &PendingRequests::ended, this, [this] { apply(); });
    load();
}

QString AdminDevicesPage::platformIcon(const QString& platform) {
    // Lower-casing lets "iOS" and "ios" find the same icon. A text outside the list, "Unknown"
    // among them, gets the general devices icon at the end.
    const QString p = platform.toLower();
    if (p == QLatin1String("android")) return QStringLiteral("android_rounded");
    if (p == QLatin1String("ios")) return QStringLiteral("phone_iphone_rounded");
    if (p == QLatin1String("windows")) return QStringLiteral("desktop_windows_rounded");
    if (p == QLatin1String("macos")) return QStringLiteral("laptop_mac_rounded");
    if (p == QLatin1String("web")) return QStringLiteral("language_rounded");
    return QStringLiteral("devices_other_rounded");
}

QString AdminDevicesPage::lastSeen(const std::optional<QString>& stamp) {
    // A missing stamp and one that cannot be parsed both end as nullopt, so one test covers them.
    const std::optional<QDateTime> dt = stamp ? admin::parseMoment(*stamp) : std::nullopt;
    if (!dt) return {};
    const QDate d = dt->date();
    const QTime t = dt->time();
    // Turns 0–23 into a 12-hour clock, where a remainder of 0 is written as 12: hour 0 gives 12
    // (AM), 12 gives 12 (PM), 13 gives 1 (PM). With the padded minute, 00:07 reads "12:07 AM".
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return admin::monthAbbreviation(d.month()) + QLatin1Char(' ') + QString::number(d.day()) + QStringLiteral(", ") +
           QString::number(d.year()) + QStringLiteral(" \u00b7 ") + QString::number(hour12) + QLatin1Char(':') +
           QString::number(t.minute()).rightJustified(2, QLatin1Char('0')) +
           (t.hour() < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

// Counts through a set, so repeated texts count once and an empty list gives 0. Unlike
// platformIcon() it does not fold case: "iOS" and "ios" share an icon but count as two.
int AdminDevicesPage::platformCount(const QList<AdminDevice>& devices) {
    QSet<QString> seen;
    for (const AdminDevice& d : devices) seen.insert(platformOf(d));
    return int(seen.size());
}

QString AdminDevicesPage::releaseQuestion(const AdminDevice& device) {
    // The fallbacks are chosen to read well in a sentence and differ from those of the tile: with
    // nothing known it asks "Release this device from this account?".
    return QStringLiteral("Release this ") + device.platform.value_or(QStringLiteral("device")) +
           QStringLiteral(" from ") + accountName(device, QStringLiteral("this account")) +
           QStringLiteral("? They will be able to sign in / register on a new device. This cannot be undone.");
}

void AdminDevicesPage::load() {
    // begin() hands out the number of this load and finish() gets it back with the answer. When
    // finish() turns the answer down, the list and the view stay as they are.
    const int number = state_.load.begin();
    // Redraws right after begin(), so the view follows the new load before its answer arrives.
    apply();
    AdminApi().listDevices(this, [this, number](Result<QList<AdminDevice>> r) {
        if (!state_.load.finish(number, r)) return;
        // A failed load leaves the earlier devices in place; adminLoadContent() is given the
        // load's state and works from that.
        if (r.ok()) state_.devices = r.value();
        apply();
    });
}

void AdminDevicesPage::release(const AdminDevice& device) {
    // One DELETE per device while it runs, whatever is tapped meanwhile.
    if (device.id && isReleasing(*device.id)) return;
    auto* body = new AdminDialogBody(400);
    QVBoxLayout* col = body->column();
    col->setContentsMargins(24, 22, 20, 16);
    col->addWidget(dashLabel(QStringLiteral("Authorize a new device?"), dash::text(dash::type::panelTitle, 800), Label::Overflow::Wrap, body));
    col->addSpacing(12);
    col->addWidget(dashLabel(releaseQuestion(device), dash::text(dash::type::label, 400), Label::Overflow::Wrap, body));
    col->addSpacing(20);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* cancel = new AdminButton(QStringLiteral("Cancel"), QString(), AdminButton::text(dash::accentTextColor()), {}, body);
    // The two buttons only close the dialog with false or true. The release itself starts in the
    // callback given to showAdminDialog().
    cancel->setOnTap([cancel] { ui::Modal::closeWith(cancel, false); });
    AdminButton::Look filled = AdminButton::filled(dash::accent);
    filled.radius = 20;
    filled.padding = QMargins(18, 10, 18, 10);
    auto* confirm = new AdminButton(QStringLiteral("Release device"), QString(), filled, {}, body);
    confirm->setOnTap([confirm] { ui::Modal::closeWith(confirm, true); });
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    col->addLayout(buttons);
    AdminDialogOptions o;
    o.maxWidth = 400;
    o.radius = 28;
    o.insetH = 40;
    o.barrierAlpha = 0.54;
    o.accessibleName = QStringLiteral("Authorize a new device?");
    // The answer may come after the page has been deleted, so the callback holds a guarded pointer
    // and tests it before touching the page.
    QPointer<AdminDevicesPage> self(this);
    showAdminDialog(this, body, o, [self, device](const QVariant& answer) {
        // Only a boolean true goes on. Cancel's false stops here, and so does an answer that
        // carries no boolean.
        if (!self || answer.typeId() != QMetaType::Bool || !answer.toBool()) return;
        // Tested again because time has passed since the first test: a release of the same device
        // may have begun while the dialog was open.
        const std::optional<qint64> id = device.id;
        if (!id || self->isReleasing(*id)) return;
        // The release belongs to the process: after the page has gone its
        // outcome still shows in the window, and an open list is read again.
        ChangeNotice notice;
        // This is the key isReleasing() looks up, so it is what makes the tile busy and stops a
        // second request. Both must go on using releaseKey().
        notice.busyKey = releaseKey(*id);
        notice.lists = {changes::adminDevices};
        notice.failureColor = dash::red;
        // The lambda that sends the request borrows `id` by reference, so it counts on being run
        // before this callback returns.
        runChange<Json>(
            self, notice, [&](Callback<Json> done) { AdminApi().releaseDevice(*id, nullptr, std::move(done)); },
            [self](Result<Json> r) {
                // Redraws before looking for the host, so the tile is brought up to date even when
                // there is nowhere to show a message.
                self->apply();
                ui::OverlayHost* host = ui::OverlayHost::of(self);
                if (!host) return;
                if (r.ok()) {
                    host->enqueueSnack(kReleased, {dash::green, 4000});
                    self->load();
                } else if (r.apiError()) {
                    host->showSnack(r.apiError()->message, {dash::red});
                }
            },
            [](const Result<Json>& r, QWidget* window) {
                // Reports a success through the window, which may itself be gone by then, hence
                // the test for null.
                if (r.ok() && window) ui::OverlayHost::of(window)->enqueueSnack(kReleased, {dash::green, 4000});
            });
        // Redraws once the request has been handed to runChange, so that the tile shows its busy
        // ring while the release runs.
        self->apply();
    });
}

// Device 42 gives "admin.release:42". The prefix keeps the ids apart from other requests in the
// shared registry.
QString AdminDevicesPage::releaseKey(qint64 deviceId) { return QStringLiteral("admin.release:%1").arg(deviceId); }

bool AdminDevicesPage::isReleasing(qint64 deviceId) {
    return PendingRequests::instance().isPending(releaseKey(deviceId));
}

void AdminDevicesPage::apply() {
    // replaceContent() puts the new view in the place of shown_. The inner lambda builds the view
    // of a loaded list and reads state_ at that moment.
    admin::replaceContent(content_, shown_, adminLoadContent(state_.load, [this] { load(); }, [this]() -> QWidget* {
        QWidget* stats = adminStatGrid({
            new AdminStatCard({QStringLiteral("devices_rounded"), dash::accent, QStringLiteral("Bound Devices"),
                               QString::number(state_.devices.size()), std::nullopt, std::nullopt, std::nullopt}),
            new AdminStatCard({QStringLiteral("category_rounded"), dash::teal, QStringLiteral("Platforms"),
                               QString::number(platformCount(state_.devices)), std::nullopt, std::nullopt, std::nullopt}),
        });
        QWidget* body;
        if (state_.devices.isEmpty()) {
            auto* empty = new QWidget;
            auto* col = new QVBoxLayout(empty);
            col->setContentsMargins(0, 12, 0, 12);
            col->setSpacing(10);
            col->addWidget(new ui::Icon(QStringLiteral("devices_rounded"), 40, dash::mutedColor(), empty), 0, Qt::AlignHCenter);
            auto* text = dashLabel(QStringLiteral("No devices bound yet"), dash::text(dash::type::label, 600, dash::mutedColor()),
                                   Label::Overflow::Wrap, empty);
            text->setAlignment(Qt::AlignCenter);
            col->addWidget(text);
            body = new DashCard(empty);
        } else {
            auto* list = new QWidget;
            auto* col = new QVBoxLayout(list);
            col->setContentsMargins(0, 0, 0, 0);
            col->setSpacing(0);
            col->addWidget(new DashSectionHeader(QStringLiteral("Bound devices")));
            col->addSpacing(8);
            // A tile is made when it comes into view.
            auto* tiles = new ui::LazyColumn(list);
            // Rows are made later, on demand, so the maker keeps its own copy of the list.
            // Indexing state_.devices instead could run past the end after a later load brought a
            // shorter list. QList shares its data, so the copy costs little.
            tiles->setRows(int(state_.devices.size()), [this, devices = state_.devices](int i) {
                const AdminDevice& device = devices.at(i);
                // The busy state is asked for when the tile is made, not when the list was set.
                // The tap holds its own copy of the device, independent of the row's list.
                return deviceTile(device, device.id && isReleasing(*device.id), [this, device] { release(device); });
            });
            col->addWidget(tiles);
            body = new DashCard(list);
        }
        return dashColumn({stats, dashGap(20), body});
    }));
}
