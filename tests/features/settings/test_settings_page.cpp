/*
 * Drives the settings page inside the running application and checks what it shows against the
 * app-wide state holders. Tests look widgets up by accessible role and name through ScreenDriver,
 * so a renamed label breaks them just as a changed behaviour does. The usual path is a
 * SettingsApp, a ScreenDriver on its window, a click through clickIn, then a look at both the
 * holder and the accessible state. The holders are reached through instance(), and the tests count
 * on a new SettingsApp finding them at their defaults.
 */
#include "core/responsive/shell_fixture.h"
#include "core/session/accessibility_cubit.h"
#include "core/storage/token_store.h"
#include "core/theme/theme_cubit.h"
#include "core/ui/overlay_host.h"
#include "features/dashboard/presentation/widgets/dash_style.h"
#include "features/settings/presentation/pages/settings_page.h"
#include "support/await_result.h"
#include "support/backend_client.h"
#include "support/screen_driver.h"
#include "support/test_backend.h"
#include "support/test_registry.h"

#include <QScrollArea>
#include <QtTest>

using namespace quorvin::test;

namespace {

// The application with a signed-in teacher on "/settings".
struct SettingsApp {
    ShellApp app;
    // A test can use the page at once; calling open() again after going elsewhere brings the
    // settings back.
    SettingsApp() { open(); }
    void open() { app.router().go(QStringLiteral("/settings")); }
    // Null when the current page is of another type, so the cast also tells whether the route led
    // to the right page.
    SettingsPage* page() { return qobject_cast<SettingsPage*>(app.router().currentPage()); }
};

// Scrolls the page until `w` is in view, so a click lands on it.
void reveal(QWidget* w) {
    // The search starts at the parent and stops at the nearest scroll area, so with nested areas
    // just the innermost one scrolls. Without any, nothing happens.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            // No horizontal margin, but 40 pixels above or below, so the widget does not end up
            // right at the edge of the viewport.
            area->ensureWidgetVisible(w, 0, 40);
            // Pending events are handled before the caller clicks, so the click meets the page as
            // it stands after scrolling.
            QCoreApplication::processEvents();
            return;
        }
}

// A missing widget skips the scrolling but still goes to click(), whose result the caller gets.
// True does not mean that anything changed: tests below click disabled buttons, expect true here,
// and then check that the state stayed the same.
bool clickIn(ScreenDriver& screen, QAccessible::Role role, const QString& name) {
    if (QWidget* w = screen.find(role, name)) reveal(w);
    return screen.click(role, name);
}

// Empty when there is no such check box, which keeps "missing" apart from "off": a comparison with
// std::optional(false) fails for a switch that is not there.
std::optional<bool> checkedOf(ScreenDriver& screen, const QString& name) {
    QWidget* w = screen.find(QAccessible::CheckBox, name);
    if (!w) return std::nullopt;
    return bool(QAccessible::queryAccessibleInterface(w)->state().checked);
}

// Also false when the button does not exist, so a test that expects a disabled button has to
// establish separately that it is there.
bool enabledOf(ScreenDriver& screen, const QString& name) {
    QWidget* w = screen.find(QAccessible::Button, name);
    return w && !QAccessible::queryAccessibleInterface(w)->state().disabled;
}

// The description carries a row's current value, such as "Off" for the colour-blind mode. A
// missing button gives an empty string, which fails a comparison with any expected text.
QString descriptionOf(ScreenDriver& screen, const QString& name) {
    QWidget* w = screen.find(QAccessible::Button, name);
    return w ? QAccessible::queryAccessibleInterface(w)->text(QAccessible::Description) : QString();
}

}  // namespace

// Qt Test runs a slot ending in _data first to fill a table, then runs the slot of the same name
// once per row, each run building its own SettingsApp where it needs one.
class TestSettingsPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensWithTheHoldersValuesAndItsOwnSwitchDefaults() {
        SettingsApp s;
        QVERIFY(s.page());
        ScreenDriver screen(&s.app.window);
        const std::pair<const char*, bool> expected[] = {
            {"Email Notifications", true},   {"Push Notifications", true}, {"SMS Alerts", false},
            {"High Contrast Mode", false},   {"Reduce Motion", false},     {"Dyslexia-Friendly Font", false},
            {"Text-to-Speech", false},       {"Speech-to-Text", false},    {"Screen Reader Support", true},
        };
        for (const auto& [name, on] : expected) QCOMPARE(checkedOf(screen, QString::fromLatin1(name)), std::optional(on));
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("100%")));
        QCOMPARE(descriptionOf(screen, QStringLiteral("Color-Blind Mode")), QStringLiteral("Off"));
        // The theme starts at system.
        QVERIFY(screen.find(QAccessible::RadioButton, QStringLiteral("System")));
        // The lookup is repeated here; the check just before it makes sure that the tile exists
        // before its state is read.
        QVERIFY(QAccessible::queryAccessibleInterface(screen.find(QAccessible::RadioButton, QStringLiteral("System")))
                    ->state().checked);
        QVERIFY(!QAccessible::queryAccessibleInterface(screen.find(QAccessible::RadioButton, QStringLiteral("Dark")))
                     ->state().checked);
        for (const char* title : {"Appearance", "Notifications", "Preferences", "Accessibility", "Account & Security",
                                  "Subscription", "Community", "About"})
            QVERIFY2(screen.has(QAccessible::StaticText, QString::fromLatin1(title)), title);
    }

    // Four taps up reach 140 % and stop; five down reach 90 % and stop; the
    // holder gets values on the two-decimal grid.
    void textSizeStepsWithinItsRange() {
        SettingsApp s;
        ScreenDriver screen(&s.app.window);
        // The label of the smaller-text button ends in the minus sign U+2212, not in a hyphen; a
        // hyphen typed here would name a different button.
        const QString up = QStringLiteral("A+"), down = QStringLiteral("A\u2212");
        QVERIFY(enabledOf(screen, up));
        QVERIFY(enabledOf(screen, down));
        // The scale starts at 1.0, so the first tap gives 1.1 and the fourth the upper limit of
        // 1.4.
        const double ups[] = {1.1, 1.2, 1.3, 1.4};
        for (double v : ups) {
            QVERIFY2(clickIn(screen, QAccessible::Button, up), screen.why());
            QCOMPARE(AccessibilityCubit::instance().state().textScale, v);
            // The label is compared through dash::percentText here, while "90%" further down is a
            // literal, so that text is checked without the helper.
            QVERIFY(screen.has(QAccessible::StaticText, dash::percentText(v)));
        }
        QVERIFY(!enabledOf(screen, up));
        // A fifth tap on the now disabled button still counts as a click, but must leave the scale
        // at 1.4.
        QVERIFY(clickIn(screen, QAccessible::Button, up));
        QCOMPARE(AccessibilityCubit::instance().state().textScale, 1.4);
        const double downs[] = {1.3, 1.2, 1.1, 1.0, 0.9};
        for (double v : downs) {
            QVERIFY2(clickIn(screen, QAccessible::Button, down), screen.why());
            QCOMPARE(AccessibilityCubit::instance().state().textScale, v);
        }
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("90%")));
        // The limits work one at a time: at 0.9 the lower button is off, while the upper one,
        // disabled at 1.4, is on again.
        QVERIFY(!enabledOf(screen, down));
        QVERIFY(enabledOf(screen, up));
    }

    void stepStaysOnTheGrid_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("next");
        QTest::newRow("1.0 up") << 1.0 << 0.1 << 1.1;
        // 1.2000000000000002 is what 1.0 + 0.1 + 0.1 gives in doubles; one more step is expected
        // to give 1.3.
        QTest::newRow("drifted value snaps") << 1.2000000000000002 << 0.1 << 1.3;
        // 1.4 + 0.1 would be 1.5 and is held at 1.4; in the next row 0.9 - 0.1 would be 0.8 and is
        // held at 0.9.
        QTest::newRow("held at the top") << 1.4 << 0.1 << 1.4;
        QTest::newRow("held at the bottom") << 0.9 << -0.1 << 0.9;
        // The limit applies to the result, not to the starting value: 2.0 - 0.1 is 1.9, which is
        // brought down to 1.4 in a single step.
        QTest::newRow("outside the range comes back") << 2.0 << -0.1 << 1.4;
    }
    void stepStaysOnTheGrid() {
        QFETCH(double, scale);
        QFETCH(double, delta);
        QFETCH(double, next);
        // stepTextScale is static, so the arithmetic is tested without an application or a page.
        QCOMPARE(SettingsPage::stepTextScale(scale, delta), next);
    }

    void colorBlindModeCyclesThroughTheFourModes() {
        SettingsApp s;
        ScreenDriver screen(&s.app.window);
        // The mode starts at Off, so the first click gives Protanopia and the fourth has to wrap
        // round to Off.
        for (const char* label : {"Protanopia", "Deuteranopia", "Tritanopia", "Off"}) {
            QVERIFY2(clickIn(screen, QAccessible::Button, QStringLiteral("Color-Blind Mode")), screen.why());
            QCOMPARE(descriptionOf(screen, QStringLiteral("Color-Blind Mode")), QString::fromLatin1(label));
            QVERIFY(screen.has(QAccessible::StaticText, QString::fromLatin1(label)));
        }
        QCOMPARE(AccessibilityCubit::instance().state().colorBlind, ColorBlindMode::off);
    }

    void accessibilitySwitchesSetTheirOption_data() {
        QTest::addColumn<QString>("name");
        // An index into the array that fields() builds in the test; the numbers here and the order
        // there have to change together.
        QTest::addColumn<int>("field");
        QTest::newRow("contrast") << QStringLiteral("High Contrast Mode") << 0;
        QTest::newRow("motion") << QStringLiteral("Reduce Motion") << 1;
        QTest::newRow("dyslexia") << QStringLiteral("Dyslexia-Friendly Font") << 2;
        QTest::newRow("tts") << QStringLiteral("Text-to-Speech") << 3;
        QTest::newRow("stt") << QStringLiteral("Speech-to-Text") << 4;
        QTest::newRow("screen reader") << QStringLiteral("Screen Reader Support") << 5;
    }
    // Each switch flips exactly its own option in the holder, and shows it.
    void accessibilitySwitchesSetTheirOption() {
        QFETCH(QString, name);
        QFETCH(int, field);
        SettingsApp s;
        ScreenDriver screen(&s.app.window);
        // Reads the holder anew at each call and copies the six options out, so an earlier result
        // stays a snapshot when the holder changes.
        auto fields = [] {
            const AccessibilityState& a = AccessibilityCubit::instance().state();
            return std::array<bool, 6>{a.highContrast, a.reduceMotion, a.dyslexiaFont,
                                       a.textToSpeech, a.speechToText, a.screenReader};
        };
        std::array<bool, 6> want = fields();
        // The expected value is the opposite of the starting one, not simply true: Screen Reader
        // Support starts on, so its row expects false.
        want[size_t(field)] = !want[size_t(field)];
        QVERIFY2(clickIn(screen, QAccessible::CheckBox, name), screen.why());
        // Comparing all six options at once also catches a switch that changes a neighbour's
        // option.
        QCOMPARE(fields(), want);
        QCOMPARE(checkedOf(screen, name), std::optional(want[size_t(field)]));
        QCOMPARE(AccessibilityCubit::instance().state().textScale, 1.0);
    }

    // The screen shows a value the holder publishes from elsewhere; the
    // option outlives the screen.
    void followsTheHolders() {
        SettingsApp s;
        ScreenDriver screen(&s.app.window);
        // The page is already open when these values change, so the next checks cover live
        // updates; the return from "/help" covers reading the holder on opening.
        AccessibilityCubit::instance().setHighContrast(true);
        AccessibilityCubit::instance().setTextScale(1.2);
        QCOMPARE(checkedOf(screen, QStringLiteral("High Contrast Mode")), std::optional(true));
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("120%")));
        s.app.router().go(QStringLiteral("/help"));
        s.open();
        QCOMPARE(checkedOf(screen, QStringLiteral("High Contrast Mode")), std::optional(true));
    }

    void themeTilesSetTheMode() {
        SettingsApp s;
        ScreenDriver screen(&s.app.window);
        int published = 0;
        QObject::connect(&ThemeCubit::instance(), &CubitBase::changed, [&] { ++published; });
        // The theme starts at system, so beginning with Dark and ending with System makes each
        // step a real change, which the count of three relies on.
        const std::pair<const char*, ThemeMode> steps[] = {
            {"Dark", ThemeMode::dark}, {"Light", ThemeMode::light}, {"System", ThemeMode::system}};
        for (const auto& [tile, mode] : steps) {
            QVERIFY2(clickIn(screen, QAccessible::RadioButton, QString::fromLatin1(tile)), screen.why());
            QCOMPARE(ThemeCubit::instance().state().themeMode, mode);
            // Checks all three tiles after each click: the clicked one must be selected and the
            // other two must not.
            for (const char* other : {"Light", "Dark", "System"})
                QCOMPARE(bool(QAccessible::queryAccessibleInterface(
                                  screen.find(QAccessible::RadioButton, QString::fromLatin1(other)))
                                  ->state()
                                  .checked),
                         qstrcmp(other, tile) == 0);
        }
        QCOMPARE(published, 3);
        // The selected tile again: nothing changes.
        QVERIFY(clickIn(screen, QAccessible::RadioButton, QStringLiteral("System")));
        QCOMPARE(published, 3);
    }

    // The three notification switches change only the screen, and start from
    // their defaults each time it opens.
    void notificationSwitchesAreTheScreensOwn() {
        SettingsApp s;
        ScreenDriver screen(&s.app.window);
        // Email starts on and SMS off, so the two clicks cover both directions; Push stays
        // untouched as a control.
        QVERIFY(clickIn(screen, QAccessible::CheckBox, QStringLiteral("Email Notifications")));
        QVERIFY(clickIn(screen, QAccessible::CheckBox, QStringLiteral("SMS Alerts")));
        QCOMPARE(checkedOf(screen, QStringLiteral("Email Notifications")), std::optional(false));
        QCOMPARE(checkedOf(screen, QStringLiteral("SMS Alerts")), std::optional(true));
        QCOMPARE(s.app.router().location(), QStringLiteral("/settings"));
        s.app.router().go(QStringLiteral("/help"));
        s.open();
        QCOMPARE(checkedOf(screen, QStringLiteral("Email Notifications")), std::optional(true));
        QCOMPARE(checkedOf(screen, QStringLiteral("Push Notifications")), std::optional(true));
        QCOMPARE(checkedOf(screen, QStringLiteral("SMS Alerts")), std::optional(false));
    }

    void keyboardReachesAndFlipsASwitch() {
        SettingsApp s;
        ScreenDriver screen(&s.app.window);
        QVERIFY2(screen.tabTo(QAccessible::CheckBox, QStringLiteral("SMS Alerts"), 200), screen.why());
        // Focus got here by Tab alone, so this shows that the switch works without a mouse, going
        // from its default of off to on.
        QVERIFY(screen.press(Qt::Key_Space));
        QCOMPARE(checkedOf(screen, QStringLiteral("SMS Alerts")), std::optional(true));
    }

    void linksLeadOnByReplacingThePage_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("route");
        QTest::newRow("plan") << QStringLiteral("Current Plan") << QStringLiteral("/subscription");
        QTest::newRow("billing") << QStringLiteral("Billing History") << QStringLiteral("/subscription");
        QTest::newRow("invite") << QStringLiteral("Invite Friends") << QStringLiteral("/referral");
        QTest::newRow("rate") << QStringLiteral("Rate Quorvin") << QStringLiteral("/rate");
        QTest::newRow("news") << QStringLiteral("What's New") << QStringLiteral("/whats-new");
    }
    void linksLeadOnByReplacingThePage() {
        QFETCH(QString, link);
        QFETCH(QString, route);
        SettingsApp s;
        ScreenDriver screen(&s.app.window);
        QVERIFY2(clickIn(screen, QAccessible::Button, link), screen.why());
        QCOMPARE(s.app.router().location(), route);
        // With nothing to pop, there is no way back to the settings from the page the link opened.
        QVERIFY(!s.app.router().canPop());
    }

    void linksWithoutDestinationDoNothing() {
        SettingsApp s;
        ScreenDriver screen(&s.app.window);
        QCOMPARE(descriptionOf(screen, QStringLiteral("Region")), QStringLiteral("Ghana (GMT+0)"));
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("Enabled")));
        for (const char* link : {"Language", "Region", "Change Password", "Two-Factor Authentication", "Trusted Devices",
                                 "Privacy Center", "Version", "Terms of Service", "Privacy Policy"}) {
            const QString name = QString::fromLatin1(link);
            // Existence comes first, because enabledOf() is false for a missing button too and
            // would let a vanished link pass as a disabled one.
            QVERIFY2(screen.find(QAccessible::Button, name), link);
            QVERIFY2(!enabledOf(screen, name), link);
            QVERIFY(clickIn(screen, QAccessible::Button, name));
            QCOMPARE(s.app.router().location(), QStringLiteral("/settings"));
        }
        // Checked once after the loop, so a dialog left open by any of the links would show up
        // here.
        QVERIFY(!ui::OverlayHost::of(&s.app.window)->topModal());
    }

    // "Log Out" asks first: Cancel keeps the session; Sign Out ends it, goes
    // to the sign-in screen and tells the server.
    void logOutAsksThenSignsOut() {
        SettingsApp s;
        TestBackend backend;
        useBackend(s.app.scope, backend);
        backend.reply("POST", "/auth/logout", Reply::json(Json::object()));
        // Saving answers through a callback, so the test waits for the result; the logout request
        // is later expected to carry this token.
        auto saved = awaitResult<Unit>([](QObject* ctx, Callback<Unit> cb) {
            TokenStore::save(QStringLiteral("tok-9"), Json{{"name", "Ada Lovelace"}}, ctx, cb);
        });
        QVERIFY(saved && saved->ok());
        ScreenDriver screen(&s.app.window, &backend);
        QVERIFY2(clickIn(screen, QAccessible::Button, QStringLiteral("Log Out")), screen.why());
        QVERIFY2(screen.waitFor(QAccessible::Button, QStringLiteral("Cancel")), screen.why());
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Cancel")));
        QCOMPARE(s.app.router().location(), QStringLiteral("/settings"));
        QVERIFY(SessionCubit::instance().state().isAuthenticated());
        // Cancel must leave both the session in memory and the stored token alone.
        QVERIFY(TokenStore::hasToken());

        QVERIFY(clickIn(screen, QAccessible::Button, QStringLiteral("Log Out")));
        QVERIFY2(screen.waitFor(QAccessible::Button, QStringLiteral("Sign Out")), screen.why());
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Sign Out")));
        QCOMPARE(s.app.router().location(), QStringLiteral("/sign-in"));
        QVERIFY(!SessionCubit::instance().state().isAuthenticated());
        auto sent = screen.waitForRequest("POST", "/auth/logout");
        QVERIFY(sent);
        // The request must carry the old token even though signing out also removes it from the
        // store.
        QCOMPARE(sent->header("Authorization"), std::optional<QByteArray>("Bearer tok-9"));
        QVERIFY(!TokenStore::hasToken());
        // Polled rather than checked once, since the cached user may disappear a little later than
        // the token.
        QTRY_VERIFY(!TokenStore::cachedUser());
    }
};

// The class declares Q_OBJECT in a .cpp file, so its moc output has to be included after the class
// definition.
QUORVIN_TEST(TestSettingsPage)
#include "test_settings_page.moc"
