/*
 * Checks what the profile page shows in its wide and narrow layouts, mostly by looking up
 * accessible names and counting texts. The fixture's window gives the page its full width, so the
 * width passed to open() or resize() decides the layout directly. Users are set in the session
 * before opening or published while the page is up, and the page must follow without being
 * reopened. The day dots and the time zone text are also tested straight through static functions,
 * without a page.
 */
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"
#include "core/ui/overlay_host.h"
#include "profile_fixture.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace quorvin::test;

namespace {

// Keeps a missing switch apart from one that is off: std::nullopt equals neither optional(true)
// nor optional(false), so both comparisons fail when the switch is not found.
std::optional<bool> checkedOf(ScreenDriver& screen, const QString& name) {
    QWidget* w = screen.find(QAccessible::CheckBox, name);
    if (!w) return std::nullopt;
    return bool(QAccessible::queryAccessibleInterface(w)->state().checked);
}

// The left edge of the leftmost card, in page coordinates.
int leftmostCard(QWidget* page) {
    // Starts at the page's width, so with no matching card the result is far from any margin and
    // the test fails. Only visible cards wider than half the page count; at 1100 that means more
    // than 550. mapTo() is needed because a card may sit inside other widgets, where its own x()
    // is relative to its parent.
    int x = page->width();
    for (DashCard* c : page->findChildren<DashCard*>())
        if (c->isVisible() && c->width() > page->width() / 2) x = std::min(x, c->mapTo(page, QPoint(0, 0)).x());
    return x;
}

}  // namespace

class TestProfilePage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layoutFollowsItsOwnWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("1100 is wide") << 1100 << true;
        QTest::newRow("1099 is narrow") << 1099 << false;
        QTest::newRow("420 is narrow") << 420 << false;
    }
    void layoutFollowsItsOwnWidth() {
        QFETCH(int, width);
        QFETCH(bool, wide);
        ProfileFixture f;
        ProfilePage* page = f.open(width);
        ScreenDriver screen(&f.window);
        QCOMPARE(page->isWide(), wide);
        QCOMPARE(page->margin(), wide ? 28 : 16);
        QCOMPARE(leftmostCard(page), wide ? 28 : 16);
        // Comparing with `wide` checks both directions: these texts must appear in the wide layout
        // and be absent from the narrow one.
        for (const char* w : {"Personal Information", "Recent Activity", "Achievements", "Courses Enrolled",
                              "Keep your account secure and protected", "Manage your learning preferences"})
            QVERIFY2(screen.has(QAccessible::StaticText, QString::fromLatin1(w)) == wide, w);
        for (const char* n : {"Learning Streak", "Joined on", "Courses\nEnrolled"})
            QVERIFY2(screen.has(QAccessible::StaticText, QString::fromLatin1(n)) == !wide, n);
        // Both layouts: the security and preference rows and the edit button.
        for (const char* b : {"Email Verification", "Login Activity", "Language", "Push Notifications"})
            QVERIFY2(screen.has(QAccessible::StaticText, QString::fromLatin1(b)), b);
        QVERIFY(screen.has(QAccessible::Button, QStringLiteral("Edit Profile")));
        QCOMPARE(screen.has(QAccessible::Button, QStringLiteral("Update Information")), wide);
        QCOMPARE(screen.has(QAccessible::Button, QStringLiteral("Change")), wide);
        QCOMPARE(screen.has(QAccessible::Button, QStringLiteral("View")), wide);
        // The fixture's user has a location, so opening the page calls for no lookup.
        QVERIFY(screen.waitFor([&] { return f.backend.requestsTo("GET", "/geo").isEmpty(); }, 50));
    }

    // Every card shows the session's user; a user published later shows at
    // once, in either layout.
    void showsTheSessionUserEverywhere() {
        ProfileFixture f;
        f.open(1300);
        ScreenDriver screen(&f.window);
        // The time zone line is built from two fields: "UTC +0:00" loses its "UTC " and "Accra,
        // Ghana" is cut at the comma, giving "(GMT+0:00) Accra".
        for (const char* t : {"Ama Kofi Mensah", "Teacher", "ama@school.test", "+233200000001", "Accra, Ghana",
                              "(GMT+0:00) Accra", "English"})
            QVERIFY2(screen.has(QAccessible::StaticText, QString::fromLatin1(t)), t);
        // The avatar uses the initials of the first two names, so "Mensah" adds nothing; the
        // single name "Kofi" below gives just "K".
        QVERIFY(screen.has(QAccessible::Graphic, QStringLiteral("AK")));
        // count() matches whole texts, so the zeros inside the phone number or the time zone are
        // not counted.
        QCOMPARE(screen.names(QAccessible::StaticText).count(QStringLiteral("0")), 4);

        AppUser::Fields next = profileUser();
        next.name = QStringLiteral("Kofi");
        next.role = UserRole::parent;
        next.location = QStringLiteral("Kumasi");
        // The checks that follow do not wait, so the page has to update its texts within emit().
        SessionCubit::instance().emit(AppUser(next));
        QCOMPARE(screen.names(QAccessible::StaticText).count(QStringLiteral("Kofi")), 2);  // identity card, name field
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("Parent")));
        QVERIFY(screen.has(QAccessible::Graphic, QStringLiteral("K")));
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("(GMT+0:00) Kumasi")));

        // 800 is below the breakpoint, so the narrow layout must show the user published above,
        // not the one the page was opened with.
        f.resize(800);
        for (const char* t : {"Kofi", "Parent", "Kumasi", "March 2024", "UTC +0:00", "Learning Streak"})
            QVERIFY2(screen.has(QAccessible::StaticText, QString::fromLatin1(t)), t);
        // The counter strip: four zeros and the streak.
        QCOMPARE(screen.names(QAccessible::StaticText).count(QStringLiteral("0")), 5);
    }

    void verificationStates_data() {
        QTest::addColumn<bool>("email");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<int>("verified");     // "Verified" texts shown: chip and pills
        QTest::addColumn<int>("notVerified");  // "Not verified" texts shown
        // The counts add the chip to the e-mail and phone pills. With only the phone missing, the
        // chip reads "Phone not verified", which equals neither counted text, leaving one pill
        // each. With only the e-mail missing, the chip reads "Not verified" and joins the e-mail
        // pill, making two.
        QTest::newRow("both") << true << true << "Verified" << 3 << 0;
        QTest::newRow("phone missing") << true << false << "Phone not verified" << 1 << 1;
        QTest::newRow("e-mail missing") << false << true << "Not verified" << 1 << 2;
        QTest::newRow("neither") << false << false << "Not verified" << 0 << 3;
    }
    void verificationStates() {
        QFETCH(bool, email);
        QFETCH(bool, phone);
        QFETCH(QString, chip);
        QFETCH(int, verified);
        QFETCH(int, notVerified);
        AppUser::Fields u = profileUser();
        u.emailVerified = email;
        u.phoneVerified = phone;
        ProfileFixture f(u);
        f.open(800);
        ScreenDriver screen(&f.window);
        const QStringList texts = screen.names(QAccessible::StaticText);
        QVERIFY(texts.contains(chip));
        QCOMPARE(texts.count(QStringLiteral("Verified")), verified);
        QCOMPARE(texts.count(QStringLiteral("Not verified")), notVerified);
    }

    void streakDots_data() {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("filled");
        // The rows from 0 to 6 expect the number itself and larger ones stop at 6. The negative
        // rows fit a remainder by 7 that is never negative: -8 = -2 * 7 + 6 gives 6, while the C++
        // expression -8 % 7 would give -1.
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("3") << 3 << 3;
        QTest::newRow("6") << 6 << 6;
        QTest::newRow("7: never all seven") << 7 << 6;
        QTest::newRow("30") << 30 << 6;
        QTest::newRow("-1") << -1 << 6;
        QTest::newRow("-7") << -7 << 0;
        QTest::newRow("-8") << -8 << 6;
    }
    void streakDots() {
        QFETCH(int, days);
        QFETCH(int, filled);
        QCOMPARE(ProfilePage::filledDayDots(days), filled);
    }

    void streakCardFillsFromMonday() {
        AppUser::Fields u = profileUser();
        u.dayStreak = 3;
        ProfileFixture f(u);
        f.open(600);
        ScreenDriver screen(&f.window);
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("3")));
        // "not done" contains "done" as well, so the filter keeps all seven dots and drops other
        // graphics such as the avatar. Their order shows that filling starts on the left.
        const QStringList dots = screen.names(QAccessible::Graphic).filter(QStringLiteral("done"));
        QCOMPARE(dots, (QStringList{"M done", "T done", "W done", "T not done", "F not done", "S not done",
                                    "S not done"}));
    }

    void timezoneText_data() {
        QTest::addColumn<QString>("timezone");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("text");
        // The text "UTC " is removed only together with its blank, wherever it occurs: "UTC UTC
        // -3" becomes "-3", while "UTC+2" stays whole. The place is the part before the first
        // comma, and an empty one leaves the blank after the bracket.
        QTest::newRow("offset and city") << "UTC +5:30" << "New Delhi, India" << "(GMT+5:30) New Delhi";
        QTest::newRow("no UTC prefix") << "GMT+1" << "Accra" << "(GMTGMT+1) Accra";
        QTest::newRow("every UTC removed") << "UTC UTC -3" << "Rio, Brazil, South America" << "(GMT-3) Rio";
        QTest::newRow("UTC without blank stays") << "UTC+2" << "" << "(GMTUTC+2) ";
        QTest::newRow("both empty") << "" << "" << "(GMT) ";
    }
    void timezoneText() {
        QFETCH(QString, timezone);
        QFETCH(QString, location);
        QFETCH(QString, text);
        QCOMPARE(ProfilePage::timezoneText(timezone, location), text);
    }

    // The switches change only the screen: they survive a resize across the
    // breakpoint and start on again on the next visit.
    void switchesKeepTheirValueAcrossLayouts() {
        ProfileFixture f;
        ProfilePage* page = f.open(1300);
        ScreenDriver screen(&f.window, &f.backend);
        QVERIFY2(screen.click(QAccessible::CheckBox, QStringLiteral("Email Notifications")), screen.why());
        QCOMPARE(checkedOf(screen, QStringLiteral("Email Notifications")), std::optional(false));
        f.resize(900);
        QVERIFY(!page->isWide());
        QCOMPARE(checkedOf(screen, QStringLiteral("Email Notifications")), std::optional(false));
        // The untouched switch is still on, so the new layout took over each value rather than
        // turning everything off.
        QCOMPARE(checkedOf(screen, QStringLiteral("Push Notifications")), std::optional(true));
        f.resize(1300);
        QVERIFY(page->isWide());
        QCOMPARE(checkedOf(screen, QStringLiteral("Email Notifications")), std::optional(false));
        // Deletes the page, so `page` must not be used after this.
        f.close();
        f.open(1300);
        QCOMPARE(checkedOf(screen, QStringLiteral("Email Notifications")), std::optional(true));
        QVERIFY(f.backend.requestsTo("PUT", "/profile").isEmpty());
    }

    // Everything but the edit buttons and the switches is inert or only ripples.
    void restOfTheControlsChangeNothing() {
        ProfileFixture f;
        f.open(1300);
        ScreenDriver screen(&f.window);
        for (const char* b : {"Change", "View"}) QVERIFY2(screen.click(QAccessible::Button, QString::fromLatin1(b)), b);
        QVERIFY(screen.click(QAccessible::Graphic, QStringLiteral("AK")));
        // None of the clicks may have opened a dialog, so no modal exists at all.
        QVERIFY(!ui::OverlayHost::of(&f.window)->topModal());
        QCOMPARE(screen.names(QAccessible::Button).count(QStringLiteral("View All")), 0);
    }
};

QUORVIN_TEST(TestProfilePage)
#include "test_profile_page.moc"
