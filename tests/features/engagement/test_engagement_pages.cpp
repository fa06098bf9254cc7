/*
 * Drives three engagement pages through their accessibility tree, as a user would, and checks what
 * they show and which values they keep. Screen puts one page in a real window, a ScreenDriver
 * bound to that window finds and clicks controls by role and name, and shownSnackText reads the
 * message that results. The page has to be shown and its events processed before the driver looks
 * for anything, which Screen does on construction.
 */
#include "core/ui/overlay_host.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"
#include "features/engagement/presentation/pages/rate_app_page.h"
#include "features/engagement/presentation/pages/referral_page.h"
#include "features/engagement/presentation/pages/whats_new_page.h"
#include "support/screen_driver.h"
#include "support/snack_reader.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace quorvin::test;

namespace {

struct Screen {
    // Declared first so that it is destroyed last: members go in reverse order, and the window
    // takes the page down with it while the scope still exists.
    TestScope scope;
    QWidget window;
    QWidget* page = nullptr;
    explicit Screen(QWidget* p, int width = 1000) {
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        window.resize(width, 1000);
        show(p);
    }
    // Swaps the page inside the same window. The old page is deleted first, which also removes it
    // from the layout, and any pointer to it dangles from then on. The first call deletes null,
    // which does nothing. Pass a new widget, not the one already shown.
    void show(QWidget* p) {
        delete page;
        page = p;
        // The layout reparents the page to the window, so the window owns it and no test deletes
        // it.
        window.layout()->addWidget(page);
        window.show();
        QCoreApplication::processEvents();
    }
    ui::OverlayHost* host() { return ui::OverlayHost::of(&window); }
};

// Reads the checked state of the five stars from left to right, so a rating of 3 gives true, true,
// true, false, false. A star that can't be found counts as false.
QList<bool> stars(ScreenDriver& screen) {
    QList<bool> out;
    for (const char* n : {"1 star", "2 stars", "3 stars", "4 stars", "5 stars"}) {
        QWidget* w = screen.find(QAccessible::RadioButton, QString::fromLatin1(n));
        out << (w && QAccessible::queryAccessibleInterface(w)->state().checked);
    }
    return out;
}

}  // namespace

// Each slot builds its own Screen, so page state does not pass between tests. The clipboard is
// shared by the process, which is why the referral test first sets it to a known text.
class TestEngagementPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // "Copy" and "Share" only tell; the later message replaces the earlier.
    void referralButtonsOnlyShowMessages() {
        Screen s(new ReferralPage);
        auto timers = std::make_shared<ManualTimers>();
        // Must be in place before the first click, so that the messages run on a clock the test
        // moves by hand and the 4000 step at the end takes no real time.
        s.scope.provide<Timers>(timers);
        ScreenDriver screen(&s.window);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("QUORVIN-TEACH-2026")));
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Copy")), screen.why());
        QCOMPARE(shownSnackText(&s.window), QStringLiteral("Copy referral code"));
        // Still the text set above, which proves that Copy wrote nothing to the clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Share")));
        QCOMPARE(shownSnackText(&s.window), QStringLiteral("Share referral code"));
        QVERIFY(!s.host()->topModal());
        for (const char* t : {"Friends Invited", "Joined", "Earned", "$80", "How it works", "You both earn"})
            QVERIFY2(screen.has(QAccessible::StaticText, QString::fromLatin1(t)), t);
        // The copy note does not come back once the share note is gone.
        timers->advance(4000);
        QVERIFY(!shownSnack(&s.window));
    }

    void onlyTheNewestReleaseIsLatest() {
        Screen s(new WhatsNewPage);
        ScreenDriver screen(&s.window);
        const QStringList texts = screen.names(QAccessible::StaticText);
        QCOMPARE(texts.count(QStringLiteral("Latest")), 1);
        // The texts come in reading order, so these two checks place the single badge after 2.4.0
        // and before 2.3.1. If 2.3.1 were missing, its index would be -1 and the second check
        // would fail.
        QVERIFY(texts.indexOf(QStringLiteral("Version 2.4.0")) < texts.indexOf(QStringLiteral("Latest")));
        QVERIFY(texts.indexOf(QStringLiteral("Latest")) < texts.indexOf(QStringLiteral("Version 2.3.1")));
        // Totals over all releases on the page, seven tags together; a new entry in any release
        // changes them.
        QCOMPARE(texts.count(QStringLiteral("New")), 3);
        QCOMPARE(texts.count(QStringLiteral("Improved")), 2);
        QCOMPARE(texts.count(QStringLiteral("Fixed")), 2);
    }

    // A star tap sets the rating to that star; no tap brings it back to 0.
    void starsFollowTheLastTap() {
        Screen s(new RateAppPage);
        ScreenDriver screen(&s.window);
        auto* page = static_cast<RateAppPage*>(s.page);
        QCOMPARE(stars(screen), (QList<bool>{false, false, false, false, false}));
        QVERIFY2(screen.click(QAccessible::RadioButton, QStringLiteral("3 stars")), screen.why());
        QCOMPARE(stars(screen), (QList<bool>{true, true, true, false, false}));
        QVERIFY(screen.click(QAccessible::RadioButton, QStringLiteral("1 star")));
        QCOMPARE(stars(screen), (QList<bool>{true, false, false, false, false}));
        // A second tap on the same star must not clear it: the rating stays 1.
        QVERIFY(screen.click(QAccessible::RadioButton, QStringLiteral("1 star")));
        QCOMPARE(page->rating(), 1);
        // A fresh page starts at 0, so the rating is not carried over. The driver still works
        // because it holds the window, but the page pointer above is dead after this call.
        s.show(new RateAppPage);
        QCOMPARE(stars(screen), (QList<bool>{false, false, false, false, false}));
    }

    // "Submit Feedback" thanks with or without a rating and text, and keeps both.
    void submitOnlyThanks() {
        Screen s(new RateAppPage);
        ScreenDriver screen(&s.window);
        const QString field = QStringLiteral("Tell us what you love or what we can improve...");
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Submit Feedback")), screen.why());
        QCOMPARE(shownSnackText(&s.window), QStringLiteral("Thank you for your feedback!"));
        QVERIFY(screen.click(QAccessible::RadioButton, QStringLiteral("4 stars")));
        QVERIFY2(screen.type(QAccessible::EditableText, field, QStringLiteral("Great app")), screen.why());
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Submit Feedback")));
        QCOMPARE(shownSnackText(&s.window), QStringLiteral("Thank you for your feedback!"));
        QCOMPARE(stars(screen), (QList<bool>{true, true, true, true, false}));
        // The field is still found by its prompt after text was typed into it, and submitting has
        // not emptied it.
        QCOMPARE(qobject_cast<QPlainTextEdit*>(screen.find(QAccessible::EditableText, field))->toPlainText(),
                 QStringLiteral("Great app"));
    }
};

QUORVIN_TEST(TestEngagementPages)
#include "test_engagement_pages.moc"
