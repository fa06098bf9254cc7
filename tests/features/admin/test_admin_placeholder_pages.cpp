/*
 * Opens eight admin routes one after another and checks that each shows its frame with no data
 * behind it. One data row describes a route: its title, header button, number of counters, table
 * title, column count and search hint. The test builds the page from the route, shows it 1440
 * wide, and goes from the header to the counters, the table, the search and last the header
 * button. What the user sees is read through the accessibility tree; what the page was built from
 * is read from the fields of its cards and table.
 */
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/overlay_host.h"
#include "features/admin/presentation/widgets/admin_kit.h"
#include "features/admin/presentation/widgets/admin_table.h"
#include "support/page_window.h"
#include "support/screen_driver.h"
#include "support/snack_reader.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QtTest>

using namespace quorvin::test;

class TestAdminPlaceholderPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every route shows its frame, its zero counters and an empty table that
    // stays empty whatever is searched; the header button does nothing.
    void screens_data() {
        // An empty action means that the header must have no button, and 0 stats that the page
        // must have no counter cards. Both are checked as such, not skipped.
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("stats");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("search");
        // Qt Test turns a plain string literal into a QString when it is streamed into a row, so
        // the literals fit the QString columns. A missing action is written as QString() to keep
        // that type.
        QTest::newRow("payments") << "/admin/payments" << "Payments" << "Export" << 4 << "Transactions" << 7
                                  << "Search user, txn id...";
        QTest::newRow("subscriptions") << "/admin/subscriptions" << "Subscriptions" << "New Plan" << 4 << "Subscriptions"
                                       << 7 << "Search subscriber...";
        QTest::newRow("api keys") << "/admin/api-keys" << "API Keys" << "Generate Key" << 4 << "Keys" << 6
                                  << "Search label or owner...";
        QTest::newRow("admob") << "/admin/admob" << "AdMob & Ads" << "New Ad Unit" << 4 << "Ad Units" << 7
                               << "Search ad unit...";
        QTest::newRow("pages") << "/admin/pages" << "Pages & Content" << "New Page" << 4 << "Pages" << 6
                               << "Search pages...";
        QTest::newRow("usage") << "/admin/usage" << "App Usage" << QString() << 4 << "Top Consumers" << 6
                               << "Search user...";
        QTest::newRow("logs") << "/admin/logs" << "Audit Logs" << QString() << 0 << "Audit Trail" << 6
                              << "Search actor or action...";
        QTest::newRow("admins") << "/admin/admins" << "Admins & Roles" << "Add Admin" << 0 << "Operators" << 6
                                << "Search admin...";
    }
    void screens() {
        QFETCH(QString, route);
        QFETCH(QString, title);
        QFETCH(QString, action);
        QFETCH(int, stats);
        QFETCH(QString, table);
        QFETCH(int, columns);
        QFETCH(QString, search);
        TestScope scope;
        QWidget* page = buildShellRoute(route);
        QVERIFY(page);
        PageWindow w(page, 1440);
        ScreenDriver screen(&w.window());
        auto* scaffold = page->findChild<AdminScaffold*>();
        QVERIFY(scaffold);
        // The title over its subtitle; the header's own buttons, if any.
        const QStringList texts = screen.names(QAccessible::StaticText);
        QVERIFY2(texts.contains(title), screen.why());
        // value() gives an empty string for an index past the end, so a title with no text after
        // it fails this check instead of reading outside the list.
        QVERIFY(!texts.value(texts.indexOf(title) + 1).isEmpty());
        QStringList headerButtons;
        walkAccessible(QAccessible::queryAccessibleInterface(&w.window()), [&](QAccessibleInterface* a) {
            // An accessible node need not stand for a widget, so the cast may give null, and the
            // null test has to come before isAncestorOf().
            auto* control = qobject_cast<QWidget*>(a->object());
            if (a->role() == QAccessible::Button && control && scaffold->header()->isAncestorOf(control))
                headerButtons << a->text(QAccessible::Name);
            return true;
        });
        // The whole list is compared, so a second button in the header fails as surely as a
        // missing one.
        QCOMPARE(headerButtons, action.isEmpty() ? QStringList() : QStringList{action});

        const QList<AdminStatCard*> cards = page->findChildren<AdminStatCard*>();
        QCOMPARE(cards.size(), stats);
        for (AdminStatCard* c : cards) {
            // A counter may read "0", "$0" or an em dash for no value. The card's label is printed
            // on failure, because the loop itself does not tell which card was wrong.
            QVERIFY2(QStringList({"0", "$0", "\u2014"}).contains(c->fields().value), qPrintable(c->fields().label));
            QVERIFY(!c->fields().delta && !c->fields().badge);
            // Icons are given by name, so a name without a glyph shows up only at run time. This
            // catches it and prints the name.
            QVERIFY2(ui::iconGlyph(c->fields().icon), qPrintable(c->fields().icon));
        }
        auto* t = page->findChild<AdminTable*>();
        QVERIFY(t);
        QCOMPARE(t->fields().title, table);
        QCOMPARE(t->fields().columns.size(), columns);
        // There has to be one flex number for each column; a column added to a page without its
        // number fails here.
        QCOMPARE(t->fields().flex.size(), columns);
        QVERIFY(t->fields().filters.size() >= 4);
        QCOMPARE(t->fields().entityNoun, QStringLiteral("record"));
        // Without counters the table follows the header directly.
        if (stats == 0) QVERIFY(t->mapTo(scaffold, QPoint(0, 0)).y() - scaffold->header()->geometry().bottom() < 30);

        // Checked before typing as well as after, so the table is known to be empty by itself and
        // not just because the search found nothing.
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("No results")));
        QVERIFY2(screen.type(QAccessible::EditableText, search, QStringLiteral("a")), screen.why());
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("No results")));
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("No entries")));

        if (!action.isEmpty()) {
            QWidget* b = screen.find(QAccessible::Button, action);
            // The table has an "Export" button of its own, the same name as the header action on
            // the payments page. The ancestor check makes sure that the header's button was found.
            QVERIFY2(b && scaffold->header()->isAncestorOf(b), screen.why());
            QTest::mouseClick(b, Qt::LeftButton);
            QTest::qWait(10);  // checks that the button opens and says nothing
            QVERIFY(!ui::OverlayHost::of(&w.window())->topModal());
            QCOMPARE(shownSnackText(&w.window()), QString());
        }
    }
};

QUORVIN_TEST(TestAdminPlaceholderPages)
#include "test_admin_placeholder_pages.moc"
