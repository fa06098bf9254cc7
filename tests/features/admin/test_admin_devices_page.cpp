/*
 * Checks the admin's device page: the texts and icons worked out for a device, the counters, and
 * the release of a device from its account. Static functions of the page are called directly; most
 * of the rest runs in a Screen, which scripts the device list, shows the page and reads cards,
 * dialogs and messages. A release goes from the tile's button through a confirmation to a DELETE,
 * and success brings a message and a second load. Holding the DELETE's reply stops that path
 * midway, so the busy button and a page deleted in between can be tested.
 */
#include "core/json/json_read.h"
#include "core/services/admin_api.h"
#include "core/ui/overlay_host.h"
#include "features/admin/presentation/pages/admin_devices_page.h"
#include "features/admin/presentation/widgets/admin_kit.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"
#include "support/backend_client.h"
#include "support/page_window.h"
#include "support/screen_driver.h"
#include "support/snack_reader.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QtTest>

using namespace quorvin::test;

// Lets counters_data() put a whole device list in a column: QTest stores columns in a QVariant,
// which needs the type declared at global scope.
Q_DECLARE_METATYPE(quorvin::test::BackendJson)

namespace {

// Only the id is always set. What is passed as nullopt stays out of the object, which is how the
// tests get a device with no platform, account, time or place.
BackendJson device(int id, std::optional<std::string> platform, std::optional<BackendJson> user,
                   std::optional<std::string> seen = std::nullopt, std::optional<std::string> place = std::nullopt) {
    BackendJson d{{"id", id}};
    if (platform) d["platform"] = *platform;
    if (user) d["user"] = *user;
    if (seen) d["last_seen_at"] = *seen;
    if (place) d["last_location"] = *place;
    return d;
}

// The account with both name and email; the other accounts in these tests have just one of the
// two.
BackendJson ama() { return {{"name", "Ama Mensah"}, {"email", "ama@quorvin.test"}}; }

// Dialogs, messages, cards and icons are looked up anew on each call and not kept, since a reload
// or a closed dialog may take the widgets away.
struct Screen {
    TestScope scope;
    TestBackend backend;
    std::unique_ptr<PageWindow> window;
    AdminDevicesPage* page = nullptr;
    std::unique_ptr<ScreenDriver> driver;

    explicit Screen(const BackendJson& devices) {
        useBackend(scope, backend);
        backend.reply("GET", "/admin/devices", Reply::json({{"devices", devices}}));
        page = new AdminDevicesPage;
        window = std::make_unique<PageWindow>(page, 1440);
        driver = std::make_unique<ScreenDriver>(&window->window(), &backend);
    }
    ScreenDriver& screen() { return *driver; }
    // True as soon as no load runs, so also after a failed one. For a reload, wait for loads() to
    // rise first: until the new request starts, the page may still count as loaded from before.
    bool loaded() { return screen().waitFor([this] { return !page->isLoading(); }); }
    // Includes the first load, so 2 means one reload.
    int loads() const { return int(backend.requestsTo("GET", "/admin/devices").size()); }
    ui::OverlayHost* host() { return ui::OverlayHost::of(&window->window()); }
    ui::SnackBar* snack() { return shownSnack(&window->window()); }
    QString snackText() { return shownSnackText(&window->window()); }
    QString value(const QString& label) const {
        for (auto* c : page->findChildren<AdminStatCard*>())
            if (c->fields().label == label && c->isVisibleTo(page)) return c->fields().value;
        return QStringLiteral("(none)");
    }
    // Searches the topmost dialog only, so a button of the page behind it is not hit. Gives false
    // when no dialog is open or no visible button has exactly this name.
    bool clickInDialog(const QString& name) {
        ui::Modal* m = host()->topModal();
        if (!m) return false;
        for (auto* t : m->findChildren<ui::Tappable*>())
            if (t->accessibleName() == name && t->isVisible()) {
                QTest::mouseClick(t, Qt::LeftButton);
                return true;
            }
        return false;
    }
    // Width 42 picks out the icons of the device tiles and leaves out other sizes of the same
    // widget. They come in the order of the object tree, which tiles() compares with the order of
    // the devices.
    QList<DashIconTile*> icons() const {
        QList<DashIconTile*> out;
        for (auto* t : page->findChildren<DashIconTile*>())
            if (t->isVisibleTo(page) && t->width() == 42) out << t;
        return out;
    }
};

}  // namespace

class TestAdminDevicesPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lastSeen_data() {
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<QString>("shown");
        QTest::newRow("absent") << QString() << "";
        QTest::newRow("unreadable") << "soon" << "";
        // The expected texts are for a zone eight hours behind UTC on these dates: 22:05 UTC is
        // 14:05 there, shown as 2:05 PM.
        QTest::newRow("afternoon") << "2026-03-05T22:05:00Z" << "Mar 5, 2026 \u00b7 2:05 PM";
        // Hour 0 is written as 12 AM and hour 12 as 12 PM: 08:30 UTC becomes 00:30 and so 12:30
        // AM, 20:00 UTC becomes 12:00 PM.
        QTest::newRow("half past midnight") << "2026-03-05T08:30:00Z" << "Mar 5, 2026 \u00b7 12:30 AM";
        QTest::newRow("noon") << "2026-03-05T20:00:00Z" << "Mar 5, 2026 \u00b7 12:00 PM";
        QTest::newRow("morning, one digit") << "2026-11-10T17:07:00Z" << "Nov 10, 2026 \u00b7 9:07 AM";
    }
    void lastSeen() {
        QFETCH(QString, stamp);
        QFETCH(QString, shown);
        // A null QString in the row stands for a missing stamp and is passed as nullopt, while
        // "soon" goes in as a text; both come out empty.
        QCOMPARE(AdminDevicesPage::lastSeen(stamp.isNull() ? std::nullopt : std::optional<QString>(stamp)), shown);
    }

    void platformIcons_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("icon");
        QTest::newRow("android") << "android" << "android_rounded";
        // Icons are found in any mix of capitals, unlike the platform counter, which compares the
        // letters as they came.
        QTest::newRow("iOS any case") << "iOS" << "phone_iphone_rounded";
        QTest::newRow("Windows") << "Windows" << "desktop_windows_rounded";
        QTest::newRow("macos") << "macos" << "laptop_mac_rounded";
        QTest::newRow("web") << "web" << "language_rounded";
        QTest::newRow("Unknown") << "Unknown" << "devices_other_rounded";
        // A platform without an icon of its own gets the same one as "Unknown".
        QTest::newRow("linux") << "linux" << "devices_other_rounded";
    }
    void platformIcons() {
        QFETCH(QString, platform);
        QFETCH(QString, icon);
        QCOMPARE(AdminDevicesPage::platformIcon(platform), icon);
    }

    // Platforms count by exact text; a missing one is "Unknown".
    void counters_data() {
        QTest::addColumn<BackendJson>("devices");
        QTest::addColumn<QString>("bound");
        QTest::addColumn<QString>("platforms");
        QTest::newRow("none") << BackendJson::array() << "0" << "0";
        // Two spellings of one system give two platforms here.
        QTest::newRow("case counts") << BackendJson::array({device(1, "windows", ama()), device(2, "Windows", ama())})
                                     << "2" << "2";
        // Both devices fall under the one name "Unknown", so two devices make one platform.
        QTest::newRow("two without") << BackendJson::array({device(1, std::nullopt, ama()), device(2, std::nullopt, ama())})
                                     << "2" << "1";
    }
    void counters() {
        QFETCH(BackendJson, devices);
        QFETCH(QString, bound);
        QFETCH(QString, platforms);
        Screen s(devices);
        QVERIFY(s.loaded());
        QCOMPARE(s.value("Bound Devices"), bound);
        QCOMPARE(s.value("Platforms"), platforms);
        QCOMPARE(s.screen().has(QAccessible::StaticText, QStringLiteral("No devices bound yet")), devices.empty());
        // This heading has a small d. "Bound Devices" is the counter's label, which is there with
        // an empty list too.
        QCOMPARE(s.screen().has(QAccessible::StaticText, QStringLiteral("Bound devices")), !devices.empty());
    }

    // What a tile says of its device and account.
    void tiles() {
        // The first device has everything. The second has no name, so its email serves as the
        // title too, and its time "never" cannot be read. The third has neither platform nor
        // account and falls back to "Unknown" and "Unknown account".
        Screen s(BackendJson::array(
            {device(1, "windows", ama(), "2026-03-05T22:05:00Z", "Accra"),
             device(2, "Windows", BackendJson{{"email", "kofi@quorvin.test"}}, "never"),
             device(3, std::nullopt, std::nullopt)}));
        QVERIFY(s.loaded());
        for (const QString& text :
             {QStringLiteral("Ama Mensah"), QStringLiteral("ama@quorvin.test \u00b7 windows \u00b7 Accra"),
              QStringLiteral("Last active Mar 5, 2026 \u00b7 2:05 PM"), QStringLiteral("kofi@quorvin.test"),
              QStringLiteral("kofi@quorvin.test \u00b7 Windows"), QStringLiteral("Unknown account"),
              QStringLiteral("Unknown")})
            QVERIFY2(s.screen().has(QAccessible::StaticText, text), qPrintable(text));
        // One line for three devices: an unreadable or missing time drops the whole "Last active"
        // line instead of leaving its end blank.
        QCOMPARE(s.screen().names(QAccessible::StaticText).filter(QStringLiteral("Last active")).size(), 1);
        const QList<DashIconTile*> icons = s.icons();
        QCOMPARE(icons.size(), 3);
        QCOMPARE(icons.at(0)->icon(), QStringLiteral("desktop_windows_rounded"));
        QCOMPARE(icons.at(1)->icon(), QStringLiteral("desktop_windows_rounded"));
        QCOMPARE(icons.at(2)->icon(), QStringLiteral("devices_other_rounded"));
    }

    void releaseQuestion() {
        const auto read = [](const BackendJson& d) { return readRecord(d, &AdminDevice::read).value(); };
        QCOMPARE(AdminDevicesPage::releaseQuestion(read(device(1, "ios", ama()))),
                 QStringLiteral("Release this ios from Ama Mensah? They will be able to sign in / register on a new "
                                "device. This cannot be undone."));
        // Within the question the fallbacks differ from the tile's: "this device" and "this
        // account" in place of "Unknown" and "Unknown account".
        QCOMPARE(AdminDevicesPage::releaseQuestion(read(device(1, std::nullopt, std::nullopt))),
                 QStringLiteral("Release this device from this account? They will be able to sign in / register on a "
                                "new device. This cannot be undone."));
    }

    // Confirmed: DELETE, the green message behind the one shown, a reload.
    // Cancelled or dismissed: nothing. Refused: red message, the list stays.
    void release() {
        Screen s(BackendJson::array({device(7, "android", ama()), device(8, "web", BackendJson{{"name", "Kofi"}})}));
        // Message times now pass through advance(), so the red message cannot run out by itself
        // while the next release goes on. The timers must be in place before the first message is
        // shown.
        auto timers = std::make_shared<ManualTimers>();
        s.scope.provide<Timers>(timers);
        QVERIFY(s.loaded());
        QVERIFY2(s.screen().click(QAccessible::Button, QStringLiteral("Release Ama Mensah")), s.screen().why());
        QVERIFY(s.screen().has(QAccessible::StaticText, QStringLiteral("Authorize a new device?")));
        QVERIFY(s.clickInDialog(QStringLiteral("Cancel")));
        QVERIFY(s.screen().waitFor([&] { return !s.host()->topModal(); }));
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Release Ama Mensah")));
        // A click near the window's corner lies outside the dialog and dismisses it, the second
        // way to say no.
        QVERIFY(s.screen().clickAt(QPoint(4, 4)));
        QVERIFY(s.screen().waitFor([&] { return !s.host()->topModal(); }));
        QCOMPARE(s.backend.requestsTo("DELETE", "/admin/devices/7").size(), 0);

        // Device 8 is refused while 7 is still untouched, so the same page can go on to a release
        // that succeeds.
        s.backend.reply("DELETE", "/admin/devices/8", Reply::message(403, QStringLiteral("Not allowed.")));
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Release Kofi")));
        QVERIFY(s.clickInDialog(QStringLiteral("Release device")));
        QVERIFY(s.screen().waitFor([&] { return s.snackText() == QLatin1String("Not allowed."); }));
        QCOMPARE(*s.snack()->options().background, QColor(0xFFF44336));
        // Still the first load only: after a refusal the list is not read again.
        QCOMPARE(s.loads(), 1);
        QVERIFY(!s.page->isLoading());

        s.backend.reply("DELETE", "/admin/devices/7", Reply::json({{"released", true}}));
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Release Ama Mensah")));
        QVERIFY(s.clickInDialog(QStringLiteral("Release device")));
        auto del = s.screen().waitForRequest("DELETE", "/admin/devices/7");
        QVERIFY(del && del->body.isEmpty());
        // The reload starts while the red message is still up; it does not wait for the green one
        // to be shown.
        QVERIFY(s.screen().waitFor([&] { return s.loads() == 2; }));
        // Queued behind the red message, not in its place: it shows once that one is gone.
        QCOMPARE(s.snackText(), QStringLiteral("Not allowed."));
        timers->advance(4000);
        QCOMPARE(s.snackText(), QStringLiteral("Device released \u2014 the account can now be used on a new device."));
        QCOMPARE(*s.snack()->options().background, QColor(0xFF00C853));
        QVERIFY(s.loaded());
    }

    // While a release runs, its "Release" is busy: a tap opens no second
    // confirmation and sends no second DELETE.
    void oneReleaseAtATime() {
        Screen s(BackendJson::array({device(7, "android", ama())}));
        QVERIFY(s.loaded());
        s.backend.reply("DELETE", "/admin/devices/7", Reply::json({{"released", true}}).hold());
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Release Ama Mensah")));
        QVERIFY(s.clickInDialog(QStringLiteral("Release device")));
        QVERIFY(s.backend.waitForHeld(1));
        auto* release = qobject_cast<ui::Tappable*>(s.screen().find(QAccessible::Button, QStringLiteral("Release Ama Mensah")));
        QVERIFY(release && release->isBusy());
        // The click itself goes through on the busy button; what must not follow is a dialog.
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Release Ama Mensah")));
        QVERIFY(!s.host()->topModal());
        QVERIFY(s.backend.release());
        // Waits for the second request before loaded(), so that the new list is meant. The
        // scripted answer still has device 7 in it, which is why its button can be found again.
        QVERIFY(s.screen().waitFor([&] { return s.loads() == 2; }));
        QVERIFY(s.loaded());
        QCOMPARE(s.backend.requestsTo("DELETE", "/admin/devices/7").size(), 1);
        // Looked up again, since the reload may have put a new button in place of the old one and
        // left the earlier pointer dangling.
        release = qobject_cast<ui::Tappable*>(s.screen().find(QAccessible::Button, QStringLiteral("Release Ama Mensah")));
        QVERIFY(release && !release->isBusy());
    }

    // The page left while a release runs: the green message still shows in
    // the window once it is done.
    void releaseOutlivesItsPage() {
        Screen s(BackendJson::array({device(7, "android", ama())}));
        QVERIFY(s.loaded());
        s.backend.reply("DELETE", "/admin/devices/7", Reply::json({{"released", true}}).hold());
        QVERIFY(s.screen().click(QAccessible::Button, QStringLiteral("Release Ama Mensah")));
        QVERIFY(s.clickInDialog(QStringLiteral("Release device")));
        QVERIFY(s.backend.waitForHeld(1));
        // The page goes while its DELETE is still unanswered. s.page must not be used from here
        // on, so the checks below read the window and the backend only.
        delete s.page;
        QVERIFY(s.backend.release());
        QVERIFY(s.screen().waitFor([&] {
            return s.snackText() == QStringLiteral("Device released \u2014 the account can now be used on a new device.");
        }));
        QCOMPARE(*s.snack()->options().background, QColor(0xFF00C853));
        QCOMPARE(s.backend.requestsTo("DELETE", "/admin/devices/7").size(), 1);
    }

    // A failed load shows its message and "Retry".
    void failedLoad() {
        // Set up by hand, because Screen scripts a successful device list and this test needs the
        // first load to fail.
        TestScope scope;
        TestBackend backend;
        useBackend(scope, backend);
        backend.reply("GET", "/admin/devices", Reply::message(503, QStringLiteral("Maintenance")));
        auto* page = new AdminDevicesPage;
        PageWindow w(page, 420);
        ScreenDriver screen(&w.window(), &backend);
        // Ends on failure as well as on success. error() is dereferenced next and has to hold a
        // value by then.
        QVERIFY(screen.waitFor([&] { return !page->isLoading(); }));
        QCOMPARE(*page->error(), QStringLiteral("Maintenance"));
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("Maintenance")));
        // Replaced before the click, so that "Retry" reads an empty but valid list and the page
        // goes from the error to its empty state.
        backend.reply("GET", "/admin/devices", Reply::json({{"devices", BackendJson::array()}}));
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Retry")));
        QVERIFY(screen.waitFor(QAccessible::StaticText, QStringLiteral("No devices bound yet")));
    }
};

QUORVIN_TEST(TestAdminDevicesPage)
#include "test_admin_devices_page.moc"
