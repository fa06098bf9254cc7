/*
 * Drives the notifications page in a real window and checks its loading phase, its finished list
 * and how little its buttons change. NotificationsScreen puts hand-driven timers in place before
 * it builds the page, so a test decides when loading ends instead of waiting for it. The tests of
 * the list call loaded() first and then look at the page, mostly by accessibility role and name,
 * while the two timing tests step the clock themselves. They share the row titles in kRows and
 * lean on their order.
 */
#include "core/ui/label.h"
#include "core/ui/overlay_host.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"
#include "features/notifications/presentation/pages/notifications_page.h"
#include "support/screen_driver.h"
#include "support/snack_reader.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QVBoxLayout>
#include <QtTest>

using namespace quorvin::test;

namespace {

// Members are destroyed in reverse order, so the window and the page in it go before the timers
// and the scope that serve them.
struct NotificationsScreen {
    TestScope scope;
    std::shared_ptr<ManualTimers> timers = std::make_shared<ManualTimers>();
    QWidget window;
    NotificationsPage* page = nullptr;
    explicit NotificationsScreen(int width = 1000) {
        // The timers must be provided before open() builds the page, or its loading would not run
        // on the clock the tests move.
        scope.provide<Timers>(timers);
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        window.resize(width, 1200);
        open();
    }
    // Adding the page to the layout makes the window its owner. A page from an earlier call is not
    // removed here, so delete that one first.
    void open() {
        page = new NotificationsPage;
        window.layout()->addWidget(page);
        window.show();
        QCoreApplication::processEvents();
    }
    // Ends loading on a fresh page by running the clock for the full time, then handles the queued
    // events so that visibility and layout are up to date.
    void loaded() {
        timers->advance(NotificationsPage::loadingMs);
        QCoreApplication::processEvents();
    }
    // Placeholder rows of each placeholder card, top to bottom.
    QList<int> placeholderRowsPerCard() const {
        QList<int> out;
        for (DashCard* card : page->findChildren<DashCard*>()) {
            if (!card->isVisible()) continue;
            int n = 0;
            for (QWidget* w : card->findChildren<QWidget*>(QStringLiteral("placeholderRow")))
                if (w->isVisible()) ++n;
            // Cards without a visible placeholder row are left out, so {4, 3} means two
            // placeholder cards and an empty list means none.
            if (n) out << n;
        }
        return out;
    }
};

// The order matters: rows 0 to 3 stand under TODAY and 4 to 6 under EARLIER, rows 0 to 2 are
// unread, and rows 3 and 6 carry the priority chip.
const QStringList kRows{"New AI Credits added", "Assignment submitted", "Payment received", "Device offline",
                        "New message", "Report ready", "Subscription reminder"};

QString description(ScreenDriver& screen, const QString& row) {
    return QAccessible::queryAccessibleInterface(screen.find(QAccessible::Button, row))->text(QAccessible::Description);
}

// Tests that the dot exists under the row's button, not that it is visible.
bool hasDot(ScreenDriver& screen, const QString& row) {
    return screen.find(QAccessible::Button, row)->findChild<QWidget*>(QStringLiteral("unreadDot")) != nullptr;
}

}  // namespace

class TestNotificationsPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placeholderForNineHundredMillisecondsThenTheList() {
        NotificationsScreen s;
        ScreenDriver screen(&s.window);
        QVERIFY(s.page->isLoading());
        QVERIFY(screen.has(QAccessible::Animation, QStringLiteral("Loading notifications")));
        QCOMPARE(s.placeholderRowsPerCard(), (QList<int>{4, 3}));
        for (const char* absent : {"TODAY", "EARLIER"}) QVERIFY(!screen.has(QAccessible::StaticText, QString::fromLatin1(absent)));
        QVERIFY(!screen.has(QAccessible::Button, QStringLiteral("Mark all read")));
        QVERIFY(screen.names(QAccessible::RadioButton).isEmpty());
        s.timers->advance(NotificationsPage::loadingMs - 1);
        QVERIFY(s.page->isLoading());
        s.timers->advance(1);
        QCoreApplication::processEvents();
        QVERIFY(!s.page->isLoading());
        QVERIFY(!screen.has(QAccessible::Animation, QStringLiteral("Loading notifications")));
        QCOMPARE(screen.names(QAccessible::RadioButton),
                 (QStringList{"All", "Unread", "Mentions", "System", "Payments"}));
        const QStringList texts = screen.names(QAccessible::StaticText);
        const int today = texts.indexOf(QStringLiteral("TODAY")), earlier = texts.indexOf(QStringLiteral("EARLIER"));
        // A missing heading gives -1 and fails here; a missing row gives -1 below, which cannot be
        // greater than today.
        QVERIFY(today >= 0 && earlier > today);
        for (int i = 0; i < kRows.size(); ++i) {
            const int at = texts.indexOf(kRows[i]);
            QVERIFY2(at > (i < 4 ? today : earlier), qPrintable(kRows[i]));
            if (i < 4) QVERIFY(at < earlier);
        }
        QCOMPARE(s.timers->activeCount(), 0);
    }

    // Leaving early cancels the timer; the next visit waits the full time again.
    void leavingEarlyCancelsTheTimer() {
        NotificationsScreen s;
        s.timers->advance(500);
        delete s.page;
        QCOMPARE(s.timers->activeCount(), 0);
        s.open();
        // The 500 ms of the first visit do not count: 899 ms after reopening the page still loads,
        // and one more ends it. The literal numbers also hold loadingMs to 900.
        s.timers->advance(899);
        QVERIFY(s.page->isLoading());
        s.timers->advance(1);
        QVERIFY(!s.page->isLoading());
    }

    void unreadDotsAndPriorityChips() {
        NotificationsScreen s;
        s.loaded();
        ScreenDriver screen(&s.window);
        for (int i = 0; i < kRows.size(); ++i) {
            const bool unread = i < 3;
            QCOMPARE(hasDot(screen, kRows[i]), unread);
            QCOMPARE(description(screen, kRows[i]), unread ? QStringLiteral("Unread") : QString());
        }
        // Two chips on the whole page, and the loop below finds one in row 3 and one in row 6, so
        // no other row has one.
        QCOMPARE(screen.names(QAccessible::StaticText).count(QStringLiteral("Priority")), 2);
        for (const QString& row : {kRows[3], kRows[6]}) {
            bool chip = false;
            for (auto* c : screen.find(QAccessible::Button, row)->findChildren<DashStatusChip*>())
                chip = chip || c->label() == QLatin1String("Priority");
            QVERIFY(chip);
        }
    }

    // Marking and filtering change nothing but the snack bar and the chips.
    void markAllReadAndChipsChangeNoEntry() {
        NotificationsScreen s;
        s.loaded();
        ScreenDriver screen(&s.window);
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Mark all read")), screen.why());
        QCOMPARE(shownSnackText(&s.window), QStringLiteral("All notifications marked as read"));
        for (int i = 0; i < 3; ++i) QVERIFY(hasDot(screen, kRows[i]));
        QVERIFY(screen.click(QAccessible::RadioButton, QStringLiteral("Unread")));
        QVERIFY(QAccessible::queryAccessibleInterface(screen.find(QAccessible::RadioButton, QStringLiteral("Unread")))
                    ->state()
                    .checked);
        for (const QString& row : kRows) QVERIFY2(screen.has(QAccessible::Button, row), qPrintable(row));
        QVERIFY(screen.click(QAccessible::Button, kRows[4]));
        QVERIFY(!ui::OverlayHost::of(&s.window)->topModal());
    }

    void longTextsEndInAnEllipsis() {
        NotificationsScreen s(240);
        s.loaded();
        // Both flags start false, so a label that is missing or hidden fails the test just as an
        // uncut one does.
        bool bodyCut = false, titleCut = false;
        for (auto* l : s.page->findChildren<ui::Label*>()) {
            if (!l->isVisible()) continue;
            const QStringList lines = l->shownLines();
            if (l->text().startsWith(QLatin1String("Your free trial"))) {
                QCOMPARE(lines.size(), 2);
                bodyCut = lines.last().endsWith(QChar(0x2026));
            }
            if (l->text() == QLatin1String("Subscription reminder"))
                titleCut = lines.size() == 1 && lines.first().endsWith(QChar(0x2026));
        }
        QVERIFY(bodyCut);
        QVERIFY(titleCut);
    }
};

QUORVIN_TEST(TestNotificationsPage)
#include "test_notifications_page.moc"
