/*
 * Checks the admin table: first its rules for filtering and paging as plain functions, then the
 * same rules on screen, together with selection, keyboard order, narrow layout, dialogs and the
 * making of cells on a worker thread. Rows come from person, people or lazyPerson, go through
 * fields into a Page, and are read back by accessible role and name. Screen tests often take their
 * expected answer from AdminTable::filterRows, so the data test of that rule is the ground they
 * stand on. Tests that use the worker wait for the global thread pool before they rely on its
 * results.
 */
#include "core/app/in_parallel.h"
#include "core/ui/label.h"
#include "core/ui/overlay_host.h"
#include "features/admin/presentation/widgets/admin_controls.h"
#include "features/admin/presentation/widgets/admin_table.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "support/screen_driver.h"
#include "support/snack_reader.h"
#include "support/stall_meter.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <vector>

using namespace quorvin::test;

namespace {

// person() makes its four cells in this order, and fields() gives four flex numbers to match. The
// header row shows these titles in capitals, which is why tests look for "NAME" or "WHEN".
const QStringList kColumns{QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Role"),
                           QStringLiteral("Status")};
// The first option stands for no filter at all. The others are compared with whole cell texts, so
// they have to be spelled as the roles in the rows are.
const QStringList kFilters{QStringLiteral("All roles"), QStringLiteral("Teacher"), QStringLiteral("Admin")};

// "P-01" ... with a name, a role and a status.
AdminRow person(int i, const QString& name, const QString& role, const QString& status = QStringLiteral("Active")) {
    // Two is the least number of digits, not a limit: 1 gives "P-01", while 29997 stays "P-29997".
    // Searches by id rely on this.
    return adminRow({AdminCell::identifier(QStringLiteral("P-%1").arg(i, 2, 10, QLatin1Char('0'))), AdminCell::name(name),
                     AdminCell::plain(role), AdminCell::pill(status, QColor(0xFF00C853))},
                    i);
}

// The same row with its cells made when first asked for; `made` counts the
// makings on the UI thread.
AdminRow lazyPerson(int i, const QString& name, const QString& role, const QString& status,
                    std::atomic<int>* made = nullptr) {
    // The maker copies its arguments, since it may run long after this call and on another thread.
    // The counter behind `made` is not copied, so it has to outlive every making.
    return adminRow(
        [=](const std::any&) {
            // Makings on the worker are left out of the count on purpose: the tests limit what the
            // UI thread does, while the worker may make the whole list.
            if (made && QThread::currentThread() == QCoreApplication::instance()->thread()) ++*made;
            return person(i, name, role, status)->cells();
        },
        i);
}

// Numbers start at 1, odd ones are teachers and even ones students. Of 20 people 10 are therefore
// teachers, Person 1, 3, 5 and so on to 19, and none has the role "Admin".
QList<AdminRow> people(int n) {
    QList<AdminRow> out;
    for (int i = 1; i <= n; ++i)
        out << person(i, QStringLiteral("Person %1").arg(i), i % 2 ? QStringLiteral("Teacher") : QStringLiteral("Student"));
    return out;
}

// Sets no edit or delete handler. Tests that need one, or other columns, change the returned
// fields before they build a Page from them.
AdminTable::Fields fields(QList<AdminRow> rows) {
    AdminTable::Fields f;
    f.title = QStringLiteral("All Users");
    f.columns = kColumns;
    f.rows = std::move(rows);
    f.flex = {2, 3, 2, 2};
    f.filters = kFilters;
    f.searchHint = QStringLiteral("Search name, email...");
    f.entityNoun = QStringLiteral("user");
    return f;
}

// The table alone in a window of `width`.
struct Page {
    // Owns the table through its layout, so `table` is good for as long as the window lives,
    // unless a test deletes the table itself.
    QWidget window;
    AdminTable* table;
    explicit Page(AdminTable::Fields f, int width = 1000) {
        auto* box = new QVBoxLayout(&window);
        // With no margins the table is exactly as wide as the window, so a test can put it at 639
        // or 640 by sizing the window alone.
        box->setContentsMargins(0, 0, 0, 0);
        table = new AdminTable(std::move(f));
        box->addWidget(table);
        // The stretch takes the height the table does not need, so the table is not pulled to the
        // full 1100.
        box->addStretch(1);
        window.resize(width, 1100);
        window.show();
        QCoreApplication::processEvents();
    }
    QString snack() { return shownSnackText(&window); }
    ScreenDriver driver() { return ScreenDriver(&window); }
    // The first shown text that matches `pattern`, or "".
    QString text(const QString& pattern) {
        // Both ends are anchored, so a pattern has to fit the whole text: "1 / 3" is found as the
        // indicator, but not inside a longer sentence.
        const QRegularExpression re(QLatin1Char('^') + pattern + QLatin1Char('$'));
        for (const QString& t : driver().names(QAccessible::StaticText))
            if (re.match(t).hasMatch()) return t;
        return {};
    }
    // The brackets keep both alternatives inside the anchors. Without them the first would be tied
    // only to the start of the text and the second only to its end.
    QString footer() { return text(QStringLiteral("(Showing .*|No entries)")); }
    QString indicator() { return text(QStringLiteral("\\d+ / \\d+")); }
    // The bulk bar's "N selected", or "" while it is hidden.
    QString selection() { return text(QStringLiteral("\\d+ selected")); }
    // The rows of the shown page, by the names screen readers hear.
    QStringList shownNames() { return driver().names(QAccessible::ListItem); }
    // Gives false for a disabled button and also for one that is not on the page, so a negated
    // call does not prove that the button is there.
    bool enabled(const QString& button) {
        QWidget* w = driver().find(QAccessible::Button, button);
        return w && w->isEnabled();
    }
    bool ticked(const QString& box) {
        QWidget* w = driver().find(QAccessible::CheckBox, box);
        QAccessibleInterface* a = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
        return a && a->state().checked;
    }
    // The layout reacts to a new size through events; processing them here lets the caller look at
    // the new layout at once.
    void resizeTo(int width) {
        window.resize(width, window.height());
        QCoreApplication::processEvents();
    }
    // Chooses a filter option the way the keyboard does.
    bool chooseFilter(const QString& option) {
        // Looks below the current option first and then above it. From "Admin", the last one, Down
        // moves nothing and two steps Up reach "All roles". Each loop ends after count() presses
        // at the latest, so an option that does not exist gives false instead of an endless loop.
        auto* menu = qobject_cast<QComboBox*>(driver().find(QAccessible::ComboBox, QStringLiteral("Filter")));
        if (!menu) return false;
        menu->setFocus();
        for (int i = 0; i < menu->count() && menu->currentText() != option; ++i) QTest::keyClick(menu, Qt::Key_Down);
        for (int i = 0; i < menu->count() && menu->currentText() != option; ++i) QTest::keyClick(menu, Qt::Key_Up);
        return menu->currentText() == option;
    }
};

// Null while no dialog is open; tests use it both to get the dialog and to wait until it has gone.
ui::Modal* topModal(QWidget& window) { return ui::OverlayHost::of(&window)->topModal(); }

// The button of the open dialog with that name (names may repeat on the page below).
ui::Tappable* dialogButton(QWidget& window, const QString& name) {
    // Only the children of the top dialog are searched, so the row buttons named "Edit ..." or
    // "Delete ..." underneath cannot be hit by mistake. Gives null when no dialog is open or no
    // visible button has that exact name.
    ui::Modal* m = topModal(window);
    if (!m) return nullptr;
    for (auto* t : m->findChildren<ui::Tappable*>())
        if (t->accessibleName() == name && t->isVisible()) return t;
    return nullptr;
}

}  // namespace

class TestAdminTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filterRule_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        const QString all = QStringLiteral("All roles");
        QTest::newRow("nothing typed, first option") << QString() << all
                                                     << QStringList{"Ama", "Kofi", "Esi Admin", "Yaw"};
        // The query becomes "teach" before it is compared, and a part of a cell is enough, so
        // "Teacher" passes for Ama and Yaw.
        QTest::newRow("trimmed, any case, substring") << QStringLiteral("  TEACH ") << all << QStringList{"Ama", "Yaw"};
        QTest::newRow("only blanks") << QStringLiteral("   ") << all << QStringList{"Ama", "Kofi", "Esi Admin", "Yaw"};
        QTest::newRow("any cell, the id too") << QStringLiteral("p-02") << all << QStringList{"Kofi"};
        QTest::newRow("filter is exact: case") << QString() << QStringLiteral("admin") << QStringList{};
        QTest::newRow("filter is exact: whole text") << QString() << QStringLiteral("Teach") << QStringList{};
        // Kofi passes by his role and Esi by her status. Her name, "Esi Admin", would not do,
        // since the filter wants a cell that is equal to the option as a whole.
        QTest::newRow("filter matches any column") << QString() << QStringLiteral("Admin")
                                                   << QStringList{"Kofi", "Esi Admin"};
        QTest::newRow("filter and search both") << QStringLiteral("esi") << QStringLiteral("Admin")
                                                << QStringList{"Esi Admin"};
        QTest::newRow("no match") << QStringLiteral("zzz") << all << QStringList{};
    }
    // The search and the filter over whole rows; the passing rows keep their order.
    void filterRule() {
        QFETCH(QString, query);
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        const QList<AdminRow> rows{person(1, QStringLiteral("Ama"), QStringLiteral("Teacher")),
                                   person(2, QStringLiteral("Kofi"), QStringLiteral("Admin")),
                                   person(3, QStringLiteral("Esi Admin"), QStringLiteral("Student"), QStringLiteral("Admin")),
                                   person(4, QStringLiteral("Yaw"), QStringLiteral("Teacher"))};
        QStringList got;
        // The options are only "All roles" and "x", so filters such as "Admin" are not among them
        // and are applied all the same. What counts is whether the filter equals the first option,
        // which lets all rows through.
        for (const AdminRow& r : AdminTable::filterRows(rows, query, {QStringLiteral("All roles"), QStringLiteral("x")}, filter))
            got << AdminTable::primaryText(*r);
        QCOMPARE(got, expected);
        // Without filter options the filter text means nothing.
        if (query.isEmpty()) QCOMPARE(AdminTable::filterRows(rows, query, {}, filter).size(), 4);
    }

    void paging_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("shownPage");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("footer");
        // Pages are counted from 0 inside and from 1 in texts. An empty list still has one page,
        // so that the indicator can read "1 / 1".
        QTest::newRow("none") << 0 << 0 << 1 << 0 << 0 << 0 << QStringLiteral("No entries");
        QTest::newRow("exactly eight") << 8 << 0 << 1 << 0 << 0 << 8 << QStringLiteral("Showing 1\u20138 of 8");
        // The second page of nine starts at index 8 and ends before 9. The footer adds 1 to the
        // start only, so a page with one row reads "9–9".
        QTest::newRow("nine, second page") << 9 << 1 << 2 << 1 << 8 << 9 << QStringLiteral("Showing 9\u20139 of 9");
        QTest::newRow("twenty, second page") << 20 << 1 << 3 << 1 << 8 << 16 << QStringLiteral("Showing 9\u201316 of 20");
        // Twenty rows make three pages, so index 7 is pulled back to 2. That page starts at 2 * 8
        // = 16 and would end at 24, but stops at the 20 rows there are.
        QTest::newRow("page gone: the last one") << 20 << 7 << 3 << 2 << 16 << 20 << QStringLiteral("Showing 17\u201320 of 20");
        // 100000 rows would need 12500 pages, but 9999 is the limit. The last index is then 9998,
        // which starts at 9998 * 8 = 79984; the rows from 79992 on are on no page, though the
        // footer still counts them.
        QTest::newRow("pages capped at 9999") << 100000 << 20000 << 9999 << 9998 << 79984 << 79992
                                              << QStringLiteral("Showing 79985\u201379992 of 100000");
    }
    void paging() {
        QFETCH(int, n);
        QFETCH(int, page);
        QFETCH(int, pages);
        QFETCH(int, shownPage);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, footer);
        const AdminTable::Paging p = AdminTable::paging(n, page);
        QCOMPARE(p.pages, pages);
        QCOMPARE(p.page, shownPage);
        QCOMPARE(p.start, start);
        QCOMPARE(p.end, end);
        QCOMPARE(AdminTable::footerText(n, p.start, p.end), footer);
    }

    // Paging through the buttons; typing or choosing a filter goes back to page 1.
    void pagesThroughTheFooter() {
        TestScope scope;
        Page page(fields(people(20)));
        ScreenDriver screen(&page.window);
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("20")));  // the count pill
        QCOMPARE(page.footer(), QStringLiteral("Showing 1\u20138 of 20"));
        QCOMPARE(page.indicator(), QStringLiteral("1 / 3"));
        QVERIFY(!page.enabled(QStringLiteral("Previous page")));
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Next page")), screen.why());
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Next page")), screen.why());
        QCOMPARE(page.indicator(), QStringLiteral("3 / 3"));
        QCOMPARE(page.footer(), QStringLiteral("Showing 17\u201320 of 20"));
        QCOMPARE(page.shownNames().first(), QStringLiteral("Person 17"));
        QVERIFY(!page.enabled(QStringLiteral("Next page")));
        // The button is disabled on the last page, so the click lands without effect, and the
        // indicator has to stay where it was.
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Next page")));
        QCOMPARE(page.indicator(), QStringLiteral("3 / 3"));

        // "person" fits all twenty names, so the number of pages stays 3. The indicator can change
        // only because typing sends the table back to its first page.
        QVERIFY2(screen.type(QAccessible::EditableText, QStringLiteral("Search name, email..."), QStringLiteral("person")),
                 screen.why());
        QCOMPARE(page.indicator(), QStringLiteral("1 / 3"));

        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Next page")), screen.why());
        QVERIFY(page.chooseFilter(QStringLiteral("Teacher")));
        QCOMPARE(page.indicator(), QStringLiteral("1 / 2"));
        // Half of the twenty are teachers, so ten rows on two pages remain. The count pill follows
        // the filtered rows as well and now reads 10.
        QCOMPARE(page.footer(), QStringLiteral("Showing 1\u20138 of 10"));
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("10")));
        QVERIFY(!page.enabled(QStringLiteral("Previous page")));
    }

    // Tab reads a page in the order it shows, after every page step and
    // search: the toolbar, the header's box, each row and its controls, the
    // footer, then what follows the table in the window; the rows of the
    // page before are not reached.
    void tabFollowsEachPage_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("rows") << 1000;
        QTest::newRow("cards") << 600;
    }
    void tabFollowsEachPage() {
        QFETCH(int, width);
        TestScope scope;
        QWidget window;
        auto* box = new QVBoxLayout(&window);
        // Qt walks focus in the order widgets join the window unless told otherwise. Rows made
        // later, on a page step, would therefore come after everything already there; the buttons
        // before and after the table show whether they are put in their place.
        auto* before = new QPushButton(QStringLiteral("Before"), &window);
        box->addWidget(before);
        auto* table = new AdminTable(fields(people(20)));
        box->addWidget(table);
        auto* after = new QPushButton(QStringLiteral("After"), &window);
        box->addWidget(after);
        // Many widgets made after the table, as a page's other parts are.
        for (int i = 0; i < 300; ++i) box->addWidget(new QWidget(&window));
        window.resize(width, 2400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ScreenDriver screen(&window);

        auto enabled = [&](const QString& button) {
            QWidget* w = screen.find(QAccessible::Button, button);
            return w && w->isEnabled();
        };
        // Built anew from what is on screen at each step. A row has five stops: itself, its box,
        // View, Edit and Delete. The first page in the wide layout gives 1 + 8 * 5 + 1 + 1 = 43:
        // "Select all", the rows, "Next page" and "After". "Previous page" is disabled there and
        // so is not a stop.
        auto expected = [&] {
            QStringList names;
            if (screen.has(QAccessible::CheckBox, QStringLiteral("Select all"))) names << QStringLiteral("Select all");
            for (const QString& name : screen.names(QAccessible::ListItem))
                names << name << QStringLiteral("Select ") + name << QStringLiteral("View ") + name
                      << QStringLiteral("Edit ") + name << QStringLiteral("Delete ") + name;
            if (enabled(QStringLiteral("Previous page"))) names << QStringLiteral("Previous page");
            if (enabled(QStringLiteral("Next page"))) names << QStringLiteral("Next page");
            names << QStringLiteral("After");
            return names;
        };
        auto walked = [&](int steps) {
            QStringList names;
            for (int i = 0; i < steps && screen.press(Qt::Key_Tab); ++i) {
                // The test's own push buttons have no accessible name, so they are listed by their
                // text; the table's controls are listed by the name that screen readers get.
                QWidget* w = QApplication::focusWidget();
                names << (w ? (w->accessibleName().isEmpty() ? static_cast<QPushButton*>(w)->text() : w->accessibleName())
                            : QStringLiteral("none"));
            }
            return names;
        };
        // Starts from the toolbar's "Export" button, the stop before the page's own, and takes
        // exactly as many steps as there are names expected, so a missing, extra or misplaced stop
        // shifts the list. A failed check returns from this lambda only, not from the test; `step`
        // tells which walk could not start.
        auto check = [&](const char* step) {
            const QStringList want = expected();
            QVERIFY2(screen.tabTo(QAccessible::Button, QStringLiteral("Export"), 10), step);
            QCOMPARE(walked(int(want.size())), want);
        };
        // Cards have no "Select all" row.
        QCOMPARE(screen.has(QAccessible::CheckBox, QStringLiteral("Select all")), width >= AdminTable::cardsBelow);
        QCOMPARE(screen.names(QAccessible::ListItem).size(), 8);
        check("first page");
        QVERIFY(screen.activate(QAccessible::Button, QStringLiteral("Next page")));
        check("second page");
        QVERIFY(screen.activate(QAccessible::Button, QStringLiteral("Next page")));
        // Destroys widgets that were handed to deleteLater() and are still waiting. The last page
        // is thus walked when the old rows have really gone, and the order must not have hung on
        // them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        check("last page");
        QVERIFY(screen.activate(QAccessible::Button, QStringLiteral("Previous page")));
        check("back");
        // "person 1" fits Person 1 and Person 10 to 19, eleven rows on two pages, so the first
        // page is full again and "Next page" is a stop.
        QVERIFY(screen.type(QAccessible::EditableText, QStringLiteral("Search name, email..."), QStringLiteral("person 1")));
        check("searched");
        QCOMPARE(screen.names(QAccessible::ListItem).size(), 8);
    }

    // At 30,000 rows the search answers every key as the rule does (trimmed,
    // any case, any cell, within the filter), narrowing and widening again,
    // and the first key costs the UI thread no pass over every row's text.
    // Rows whose cells are made as they are asked for search alike.
    void searchAtThirtyThousand_data() {
        QTest::addColumn<bool>("lazy");
        QTest::newRow("cells given") << false;
        QTest::newRow("cells made when asked for") << true;
    }
    void searchAtThirtyThousand() {
        QFETCH(bool, lazy);
        TestScope scope;
        QList<AdminRow> rows;
        for (int i = 1; i <= 30000; ++i) {
            const QString name = QStringLiteral("Person %1").arg(i);
            // Multiples of 3 are admins and multiples of 7 are banned. A row that is both has a
            // number divisible by 21, which the count further down makes use of.
            const QString role = i % 3 ? QStringLiteral("Teacher") : QStringLiteral("Admin");
            const QString status = i % 7 ? QStringLiteral("Active") : QStringLiteral("Banned");
            rows << (lazy ? lazyPerson(i, name, role, status) : person(i, name, role, status));
        }
        Page page(fields(rows));
        // The search texts are made on a worker thread meanwhile.
        QThreadPool::globalInstance()->waitForDone(30000);
        // Waiting for the pool ends the worker's part; processing events then lets what it sent to
        // the UI thread arrive before the first key is typed.
        QCoreApplication::processEvents();
        auto* input = qobject_cast<QLineEdit*>(
            page.driver().find(QAccessible::EditableText, QStringLiteral("Search name, email...")));
        QVERIFY(input);
        input->setFocus();
        // Started right before the key and read right after it. The checks that follow run the
        // filter over all 30,000 rows on this same thread and would otherwise be counted as the
        // table's own time.
        quorvin::test::StallMeter meter;
        QTest::keyClick(input, 'p');
        const qint64 firstKey = meter.longestBusyMs();
        // What the table shows for a search: the first page of the rule's
        // answer, in its order, and the answer's count in the footer.
        auto showsAnswer = [&](const QList<AdminRow>& all, const QString& q, const QString& filter) {
            // The expected answer is worked out from the whole list each time, while the table may
            // build on its earlier answer. The comparison thus catches a shortcut that loses or
            // reorders rows.
            const QList<AdminRow> want = AdminTable::filterRows(all, q, kFilters, filter);
            QStringList names;
            for (const AdminRow& r : want.mid(0, 8)) names << AdminTable::primaryText(*r);
            const QString footer = want.isEmpty() ? QStringLiteral("No entries")
                                                  : QStringLiteral("Showing 1\u2013%1 of %2")
                                                        .arg(std::min<qsizetype>(8, want.size()))
                                                        .arg(want.size());
            return page.shownNames() == names && page.footer() == footer;
        };
        auto same = [&](const QString& q, const QString& filter) { return showsAnswer(rows, q, filter); };
        QVERIFY(same(QStringLiteral("p"), kFilters.first()));
        // `typed` mirrors the content of the field. The keys are capitals after a small p, so each
        // step also shows that case makes no difference.
        QString typed = QStringLiteral("p");
        for (QChar c : QStringLiteral("ERSON 29")) {
            QTest::keyClick(input, c.toLatin1());
            typed += c;
            QVERIFY2(same(typed, kFilters.first()), qPrintable(typed));
        }
        QCOMPARE(page.footer(), QStringLiteral("Showing 1\u20138 of 1111"));  // 29, 290s, 2900s, 29000s
        // Taking the 9 away widens the search from "person 29" to "person 2", so rows dropped by
        // the longer text have to come back.
        QTest::keyClick(input, Qt::Key_Backspace);
        QVERIFY(same(QStringLiteral("person 2"), kFilters.first()));
        QVERIFY(page.chooseFilter(QStringLiteral("Admin")));
        QVERIFY(same(QStringLiteral("person 2"), QStringLiteral("Admin")));
        // Replaces the text in one go instead of key by key, so the new query neither extends nor
        // shortens the last one. The blanks around it have to be ignored.
        input->setText(QStringLiteral("  BANNED "));
        QVERIFY(same(QStringLiteral("banned"), QStringLiteral("Admin")));
        // The "Admin" filter is still chosen, so a row must be a multiple of 3 and of 7: 30000 /
        // 21 gives 1428 in whole numbers.
        QCOMPARE(page.footer(), QStringLiteral("Showing 1\u20138 of %1").arg(30000 / 21));
        // 29997 is 3 * 9999 and so an admin; the filter lets it through and the search by id finds
        // this one row.
        input->setText(QStringLiteral("p-29997"));
        QVERIFY(same(QStringLiteral("p-29997"), QStringLiteral("Admin")));
        QCOMPARE(page.footer(), QStringLiteral("Showing 1\u20131 of 1"));
        // The time was taken at the start but is checked only here, so a slow machine does not
        // hide a wrong answer behind a failed time limit.
        QVERIFY2(firstKey < quorvin::test::uiBudgetMs(50), qPrintable(QString::number(firstKey)));

        // New rows searched at once, before their texts come from the worker:
        // the same answer, and the texts that come later change nothing.
        QList<AdminRow> fewer = rows.mid(0, 5000);
        // No waiting between the new rows and the search, unlike at the start, so the worker
        // cannot be counted on to have finished. The filter stays "Admin": of the 111 names with
        // "person 12" among the first 5000, the 39 whose number is a multiple of 3 remain.
        page.table->setRows(fewer);
        input->setText(QStringLiteral("person 12"));
        QVERIFY(showsAnswer(fewer, QStringLiteral("person 12"), QStringLiteral("Admin")));
        QThreadPool::globalInstance()->waitForDone(30000);
        QCoreApplication::processEvents();
        // Widens the search once the worker's texts have arrived. The answer must come from the
        // new 5000 rows and not from anything kept of the earlier 30,000.
        input->setText(QStringLiteral("person 1"));
        QVERIFY(showsAnswer(fewer, QStringLiteral("person 1"), QStringLiteral("Admin")));
    }

    // A long list whose cells are made when asked for: the UI thread makes
    // only the rows it shows (the rest are made for the search on a worker),
    // the footer and the count tell the whole list, and the first filter
    // answers as the rule does.
    void makesOnlyTheShownRows() {
        TestScope scope;
        // Shared by the makers of all rows, but raised only on the UI thread. It is declared
        // before the rows and the page, so it outlives both.
        std::atomic<int> made{0};
        QList<AdminRow> rows;
        for (int i = 1; i <= 20000; ++i)
            rows << lazyPerson(i, QStringLiteral("Person %1").arg(i), i % 4 ? QStringLiteral("Teacher") : QStringLiteral("Admin"),
                               QStringLiteral("Active"), &made);
        // Creating a row does not run its maker. Were that not so, the limits below would mean
        // nothing.
        QVERIFY(std::none_of(rows.begin(), rows.end(), [](const AdminRow& r) { return r->cellsMade(); }));
        Page page(fields(rows));
        QCOMPARE(page.footer(), QStringLiteral("Showing 1\u20138 of 20000"));
        QCOMPARE(page.indicator(), QStringLiteral("1 / 2500"));
        QCOMPARE(page.shownNames().first(), QStringLiteral("Person 1"));
        // The limit is one page of 8 rows. It is an upper bound because the worker runs at the
        // same time and may have made some of the shown rows first.
        QVERIFY2(made <= AdminTable::pageSize, qPrintable(QString::number(made)));
        QVERIFY(page.driver().click(QAccessible::Button, QStringLiteral("Next page")));
        QCOMPARE(page.shownNames().first(), QStringLiteral("Person 9"));
        // One page step may add at most one more page of makings; going through the list must not
        // make the rows in between again.
        QVERIFY2(made <= 2 * AdminTable::pageSize, qPrintable(QString::number(made)));
        QThreadPool::globalInstance()->waitForDone(30000);
        QVERIFY(std::all_of(rows.begin(), rows.end(), [](const AdminRow& r) { return r->cellsMade(); }));
        // By now the worker has made the other rows, and the count has not passed two pages, so
        // they were not made on the UI thread.
        QVERIFY2(made <= 2 * AdminTable::pageSize, qPrintable(QString::number(made)));

        // Before the worker has made them, a filter makes what it needs itself.
        QList<AdminRow> fresh;
        // These rows carry no counter, because a filter that comes before the worker is done may
        // well have to make cells on the UI thread.
        for (int i = 1; i <= 20000; ++i)
            fresh << lazyPerson(i, QStringLiteral("Person %1").arg(i), i % 4 ? QStringLiteral("Teacher") : QStringLiteral("Admin"),
                                QStringLiteral("Active"));
        page.table->setRows(fresh);
        QVERIFY(page.chooseFilter(QStringLiteral("Admin")));
        // Every fourth of the 20000 is an admin, which gives 5000, and the first of them is number
        // 4. The answer covers the whole list although hardly any cells may have been made when
        // the filter was chosen.
        QCOMPARE(page.footer(), QStringLiteral("Showing 1\u20138 of 5000"));
        QCOMPARE(page.shownNames().first(), QStringLiteral("Person 4"));
        // Lets the pool come to rest, so that no making goes on into the next test.
        QThreadPool::globalInstance()->waitForDone(30000);
    }

    // A long list's search texts are made on a worker only while its table
    // is there: once the table has gone, the rest of the list is not read.
    void aGoneTableStopsMakingItsSearchTexts() {
        TestScope scope;
        constexpr int n = 100000;
        // The two semaphores hold the worker still at its first row: it gives `started` to say
        // that it is there, and waits for `go` until the table has been destroyed. The order of
        // events is thus fixed and does not depend on timing.
        QSemaphore started;
        QSemaphore go;
        std::atomic<int> madeOffThread{0};
        QList<AdminRow> rows;
        rows.reserve(n);
        for (int i = 1; i <= n; ++i)
            rows << adminRow(
                [&, i](const std::any&) {
                    // Makings on the UI thread for the shown rows must neither count nor wait, so
                    // the thread is tested first. The old value of the counter is compared, so
                    // only the first making off the UI thread stops here.
                    if (QThread::currentThread() != QCoreApplication::instance()->thread() && madeOffThread++ == 0) {
                        started.release();
                        go.acquire();
                    }
                    return person(i, QStringLiteral("Person %1").arg(i), QStringLiteral("Teacher"))->cells();
                },
                i);
        // Should the check inside the block fail, the test returns early and the worker would wait
        // for `go` for ever. The guard is declared after the semaphores and the rows, so it runs
        // before they are destroyed. On the normal path it adds a second release that nobody
        // needs.
        const auto unblock = qScopeGuard([&] { go.release(); });
        {
            // The inner block destroys the page while the worker is still held at its first row.
            // Only then does the release below let it go on, so it finds the table gone with
            // nearly the whole list still to do.
            Page page(fields(rows));
            QVERIFY(started.tryAcquire(1, 30000));  // the worker is at its first row
        }
        go.release();
        // The makers refer to the semaphores and the counter of this function, so the pool has to
        // finish before the function returns.
        QThreadPool::globalInstance()->waitForDone(30000);
        // No exact number is expected, since the worker may make some more rows before it notices.
        // It has to stop short of the whole list, and the last row must still be unmade.
        QVERIFY2(madeOffThread < n, qPrintable(QString::number(madeOffThread)));
        QVERIFY(!rows.last()->cellsMade());
    }

    // Cells asked for on several threads at once are made once, the same for all.
    void cellsMadeOnce() {
        std::atomic<int> makings{0};
        const AdminRow row = adminRow([&makings](const std::any&) {
            ++makings;
            return QList<AdminCell>{AdminCell::name(QStringLiteral("Ama")), AdminCell::plain(QStringLiteral("Teacher"))};
        });
        QVERIFY(!row->cellsMade());
        // One slot for each call, so the threads write side by side without a lock. The addresses
        // of the lists are kept, not copies.
        std::vector<const QList<AdminCell>*> seen(64);
        inParallel(seen.size(), [&](size_t i) {
            seen[i] = &row->cells();
            return true;
        });
        QCOMPARE(makings.load(), 1);
        QVERIFY(row->cellsMade());
        // Pointers are compared: all 64 calls must have been given the one list that the row
        // holds, where equal copies would not do.
        for (const QList<AdminCell>* cells : seen) QCOMPARE(cells, &row->cells());
        QCOMPARE(AdminTable::primaryText(*row), QStringLiteral("Ama"));
        // A row that is given its cells has nothing left to make, even when the list is empty, so
        // an empty list must not be taken for "not made yet".
        QVERIFY(adminRow(QList<AdminCell>{})->cellsMade());
    }

    // No rows, or none passing: the empty block, no header row, one page.
    void noResults() {
        TestScope scope;
        Page page(fields({}));
        ScreenDriver screen(&page.window);
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("No results")));
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("Try a different search or filter.")));
        // No header row: neither its column titles nor its box.
        QVERIFY(!screen.has(QAccessible::StaticText, QStringLiteral("NAME")));
        QVERIFY(!screen.has(QAccessible::CheckBox, QStringLiteral("Select all")));
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("0")));
        QCOMPARE(page.footer(), QStringLiteral("No entries"));
        QCOMPARE(page.indicator(), QStringLiteral("1 / 1"));
        QVERIFY(!page.enabled(QStringLiteral("Previous page")));
        QVERIFY(!page.enabled(QStringLiteral("Next page")));
        // Export works with nothing to export too; it reports 0 rows instead of staying silent or
        // being disabled.
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Export")), screen.why());
        QCOMPARE(page.snack(), QStringLiteral("Exported 0 rows to CSV"));

        // Rows that all fail the search look the same, in the narrow layout too.
        Page narrow(fields(people(3)), 500);
        ScreenDriver s2(&narrow.window);
        QVERIFY(s2.type(QAccessible::EditableText, QStringLiteral("Search name, email..."), QStringLiteral("nobody")));
        QVERIFY(s2.has(QAccessible::StaticText, QStringLiteral("No results")));
        QVERIFY(narrow.shownNames().isEmpty());
        QCOMPARE(narrow.footer(), QStringLiteral("No entries"));
    }

    // Select-all takes every filtered row on every page; unticking it drops
    // the hidden ones too. Search, filter and paging keep the selection.
    void selectAllAndBulkBar() {
        TestScope scope;
        Page page(fields(people(20)));
        ScreenDriver screen(&page.window);
        QCOMPARE(page.selection(), QString());
        QVERIFY(!screen.has(QAccessible::Button, QStringLiteral("Export selected")));
        QVERIFY2(screen.click(QAccessible::CheckBox, QStringLiteral("Select all")), screen.why());
        QCOMPARE(page.selection(), QStringLiteral("20 selected"));
        // Goes on to pages 2 and 3. The box stays ticked on both, so the one click on page 1 also
        // took the rows that were not on screen.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Next page")));
            QVERIFY(page.ticked(QStringLiteral("Select all")));
        }
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Export selected")));
        // The last page shows four rows, but the export takes the selection, which is all twenty.
        QCOMPARE(page.snack(), QStringLiteral("Exported 20 rows to CSV"));

        // Narrowed to two rows, unticking clears all twenty.
        QVERIFY(screen.type(QAccessible::EditableText, QStringLiteral("Search name, email..."), QStringLiteral("person 1")));
        // "person 1" fits Person 1 and Person 10 to 19, so eleven rows pass. All of them are
        // selected, which is why the box is still ticked, and the click that follows unticks it.
        QCOMPARE(page.footer(), QStringLiteral("Showing 1\u20138 of 11"));
        QVERIFY(page.ticked(QStringLiteral("Select all")));
        QVERIFY(screen.click(QAccessible::CheckBox, QStringLiteral("Select all")));
        // The nine people that the search hides have been dropped along with the eleven that pass,
        // and the bulk bar goes away with the last of the selection.
        QCOMPARE(page.selection(), QString());
        QVERIFY(!screen.has(QAccessible::Button, QStringLiteral("Export selected")));

        // One row by its own box; the filter leaves it selected.
        QVERIFY2(screen.click(QAccessible::CheckBox, QStringLiteral("Select Person 10")), screen.why());
        QVERIFY(!page.ticked(QStringLiteral("Select all")));
        // Person 10 has an even number and is a student, so the filter hides the row. It still
        // counts as selected, and the export below still takes it.
        QVERIFY(page.chooseFilter(QStringLiteral("Teacher")));
        QCOMPARE(page.selection(), QStringLiteral("1 selected"));
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Export selected")));
        QCOMPARE(page.snack(), QStringLiteral("Exported 1 rows to CSV"));
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Clear")));
        QCOMPARE(page.selection(), QString());
    }

    // New rows keep the search, filter, page and selection; the page moves
    // back when the rows no longer reach it, and replaced records stay selected.
    void newRowsKeepTheState() {
        TestScope scope;
        QList<AdminRow> rows = people(20);
        Page page(fields(rows));
        ScreenDriver screen(&page.window);
        QVERIFY(screen.click(QAccessible::CheckBox, QStringLiteral("Select Person 1")));
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Next page")));
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Next page")));
        // The table stands on page 3, and twelve rows fill only two pages, so it moves back to the
        // second, which holds rows 9 to 12.
        page.table->setRows(people(12));
        QCOMPARE(page.indicator(), QStringLiteral("2 / 2"));
        QCOMPARE(page.footer(), QStringLiteral("Showing 9\u201312 of 12"));
        // The selection belongs to the old record, which is no longer in the table, and it is
        // still counted. people() makes new records each time, so an equal name and id do not
        // carry the tick over to the new row.
        QCOMPARE(page.selection(), QStringLiteral("1 selected"));
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Previous page")));
        // The new "Person 1" is another record: not ticked.
        QCOMPARE(page.shownNames().first(), QStringLiteral("Person 1"));
        QVERIFY(!page.ticked(QStringLiteral("Select Person 1")));
    }

    // Below 640 of its own width the page shows as cards; at 640 as rows.
    void cardsBelow640() {
        TestScope scope;
        // All three cells are plain, with neither a name nor an identifier among them, so the card
        // has to choose its title itself.
        QList<AdminRow> rows{adminRow({AdminCell::plain(QStringLiteral("R-1")), AdminCell::plain(QStringLiteral("Maths Club")),
                                       AdminCell::plain(QStringLiteral("Weekly"))})};
        AdminTable::Fields f = fields(rows);
        // Columns and flex numbers are changed together to fit the three cells of this row.
        f.columns = {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("When")};
        f.flex = {1, 2, 1};
        Page page(f, 639);
        ScreenDriver screen(&page.window);
        // Cards: no header row (no "Select all"), each card names its cells.
        QVERIFY(!screen.has(QAccessible::CheckBox, QStringLiteral("Select all")));
        QVERIFY(!screen.has(QAccessible::StaticText, QStringLiteral("ID")));
        QWidget* card = screen.find(QAccessible::ListItem, QStringLiteral("R-1"));
        QVERIFY2(card, screen.why());
        // No primary cell: the first cell titles the card and is not repeated.
        QStringList texts;
        for (auto* l : card->findChildren<ui::Label*>()) texts << l->text();
        // The first cell has become the card's title. It is listed neither a second time as a
        // value nor under its column title "ID", while the second cell does keep its title "NAME".
        QCOMPARE(texts.count(QStringLiteral("R-1")), 1);
        QVERIFY(texts.contains(QStringLiteral("NAME")));
        QVERIFY(!texts.contains(QStringLiteral("ID")));
        QCOMPARE(page.footer(), QStringLiteral("Showing 1\u20131 of 1"));

        // One pixel more, on the same page, so the table has to rebuild its rows in the other
        // layout while it is on screen.
        page.resizeTo(640);
        // Rows under the header row, whose titles name every column.
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("ID")));
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("WHEN")));
        QVERIFY(screen.has(QAccessible::CheckBox, QStringLiteral("Select all")));
    }

    // Rows at odd positions are striped, counting afresh on every page; a
    // selected row is tinted instead.
    void stripesFollowThePosition() {
        TestScope scope;
        // Nine rows put eight on the first page and one on the second, which then stands at
        // position 0 there.
        Page page(fields(people(9)));
        // Looks the row up again on every call, because a page step puts other rows at the same
        // positions. The pixel is taken at the same spot in each row, 120 from the right edge and
        // 4 from the top, so the colours can be compared with one another.
        auto colourOf = [&](int index) {
            QWidget* row = page.driver().find(QAccessible::ListItem, page.shownNames().at(index));
            return row->grab().toImage().pixelColor(row->width() - 120, 4);
        };
        const QColor clear = colourOf(0);
        QVERIFY(colourOf(1) != clear);
        QCOMPARE(colourOf(2), clear);
        ScreenDriver screen(&page.window);
        QVERIFY(screen.click(QAccessible::CheckBox, QStringLiteral("Select Person 3")));
        // The same row was clear a moment ago. Its new colour must differ from a plain row and
        // from a striped one, or a selection could not be told from a stripe.
        QVERIFY(colourOf(2) != clear && colourOf(2) != colourOf(1));
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Next page")));
        QCOMPARE(colourOf(0), clear);
    }

    // A tap on the row (not on its controls) shows its details; without an
    // edit handler there is no "Edit", and editing reports it is not here.
    void detailsDialog() {
        TestScope scope;
        QList<AdminRow> rows{person(1, QString(), QStringLiteral("Teacher")),
                             person(2, QStringLiteral("Maths Club"), QStringLiteral("Admin"))};
        Page page(fields(rows));
        ScreenDriver screen(&page.window);
        // The first row has an empty name, so it is announced by its position as "Row 1" instead.
        QWidget* row = screen.find(QAccessible::ListItem, QStringLiteral("Row 1"));
        QVERIFY2(row, screen.why());
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2));
        ui::Modal* m = topModal(page.window);
        QVERIFY(m);
        QStringList texts;
        for (auto* l : m->findChildren<ui::Label*>()) texts << l->text();
        // With no name to take initials from, the dialog shows "#". The next test sees "AM" for
        // Ama Mensah in the same kind of dialog.
        QVERIFY(texts.contains(QStringLiteral("#")));
        QVERIFY(texts.contains(QStringLiteral("Details")));
        QVERIFY(texts.contains(QStringLiteral("All Users")));
        QVERIFY(texts.contains(QStringLiteral("Teacher")));
        // Only the close icon: no "Close" or "Edit" buttons.
        QVERIFY(!dialogButton(page.window, QStringLiteral("Edit")));
        // The close icon is a Tappable named "Close" but not an AdminButton, so this check and the
        // click on "Close" that follows do not contradict each other.
        QVERIFY(m->findChildren<AdminButton*>().isEmpty());
        QTest::mouseClick(dialogButton(page.window, QStringLiteral("Close")), Qt::LeftButton);
        // Waits for the dialog to go instead of expecting it to be gone right after the click; the
        // edit below should start with nothing open.
        QVERIFY(screen.waitFor([&] { return !topModal(page.window); }));

        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Edit Maths Club")), screen.why());
        QCOMPARE(page.snack(), QStringLiteral("Editing is not available here."));
        QVERIFY(!topModal(page.window));
        // Its checkbox only ticks; it opens nothing.
        QVERIFY(screen.click(QAccessible::CheckBox, QStringLiteral("Select Maths Club")));
        QVERIFY(!topModal(page.window));
        QCOMPARE(page.selection(), QStringLiteral("1 selected"));
    }

    void detailsEditRunsTheHandler() {
        TestScope scope;
        QList<AdminRow> rows{person(1, QStringLiteral("Ama Mensah"), QStringLiteral("Teacher"))};
        AdminTable::Fields f = fields(rows);
        QList<AdminRow> edited;
        // The handler writes into a local list, which is declared before the page and so outlives
        // the table that calls it.
        f.onEdit = [&](const AdminRow& r) { edited << r; };
        Page page(f);
        ScreenDriver screen(&page.window);
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("View Ama Mensah")), screen.why());
        QVERIFY(screen.has(QAccessible::StaticText, QStringLiteral("AM")));
        QVERIFY(dialogButton(page.window, QStringLiteral("Close")));
        QTest::mouseClick(dialogButton(page.window, QStringLiteral("Edit")), Qt::LeftButton);
        // "Edit" closes the dialog as well as running the handler, and the size check below shows
        // that it runs it once.
        QVERIFY(screen.waitFor([&] { return !topModal(page.window); }));
        QCOMPARE(edited.size(), 1);
        QVERIFY(edited.first() == rows.first());
        // The button in the row calls the handler directly, without opening the details first,
        // which makes this the second call.
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Edit Ama Mensah")));
        QCOMPARE(edited.size(), 2);
    }

    void deleteConfirmationText_data() {
        QTest::addColumn<QString>("noun");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << QStringLiteral("user") << QString() << QStringLiteral("Delete this user?")
                                 << QStringLiteral("This user will be permanently removed. This action cannot be undone.");
        // With a name, the message quotes it and leaves out the noun, which then appears in the
        // title alone.
        QTest::newRow("named") << QStringLiteral("record") << QStringLiteral("Maths Club")
                               << QStringLiteral("Delete this record?")
                               << QStringLiteral("\"Maths Club\" will be permanently removed. This action cannot be undone.");
        // Quotes inside the name are not escaped, and the & has to show as it is and not vanish as
        // a shortcut mark.
        QTest::newRow("name with quotes and &") << QStringLiteral("user") << QStringLiteral("A \"B\" & C")
                                                << QStringLiteral("Delete this user?")
                                                << QStringLiteral("\"A \"B\" & C\" will be permanently removed. This action cannot be undone.");
    }
    void deleteConfirmationText() {
        QFETCH(QString, noun);
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, message);
        TestScope scope;
        QList<AdminRow> rows{person(1, name, QStringLiteral("Teacher"))};
        AdminTable::Fields f = fields(rows);
        f.entityNoun = noun;
        Page page(f);
        ScreenDriver screen(&page.window);
        // A row without a name has a button called just "Delete", with no blank at the end. The
        // dialog is opened and read here but not answered.
        QVERIFY2(screen.click(QAccessible::Button, name.isEmpty() ? QStringLiteral("Delete") : QStringLiteral("Delete ") + name),
                 screen.why());
        QVERIFY(screen.has(QAccessible::StaticText, title));
        QVERIFY2(screen.has(QAccessible::StaticText, message), screen.why());
    }

    // Cancel or the barrier: nothing runs. Confirmed: the handler's answer
    // decides the message; the table itself changes no row.
    void deletePaths_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("calls");
        QTest::addColumn<QString>("snack");
        QTest::newRow("cancel") << QStringLiteral("cancel") << 0 << QString();
        QTest::newRow("barrier") << QStringLiteral("barrier") << 0 << QString();
        QTest::newRow("deleted") << QStringLiteral("true") << 1 << QStringLiteral("Deleted.");
        // An answer of false is neither a success nor a failure, so the dialog closes and no
        // message follows.
        QTest::newRow("nothing done") << QStringLiteral("false") << 1 << QString();
        // The message is the table's own; the text "Nope" that comes with the exception is not
        // shown to the user.
        QTest::newRow("failed") << QStringLiteral("error") << 1 << QStringLiteral("Could not delete. Please try again.");
    }
    void deletePaths() {
        QFETCH(QString, how);
        QFETCH(int, calls);
        QFETCH(QString, snack);
        TestScope scope;
        QList<AdminRow> rows = people(3);
        AdminTable::Fields f = fields(rows);
        int called = 0;
        // Answers at once, before it returns. Callback<bool> takes either a value or an
        // ApiException, and the two lines at the end use one of each.
        f.onDelete = [&](const AdminRow& r, Callback<bool> done) {
            ++called;
            QVERIFY(r == rows.at(1));
            if (how == QLatin1String("error")) done(ApiException{QStringLiteral("Nope"), 500});
            else done(how == QLatin1String("true"));
        };
        Page page(f);
        ScreenDriver screen(&page.window);
        // Selects the row that is about to be deleted, so the last check can show that the
        // selection stays too, even when the handler says the row is gone.
        QVERIFY(screen.click(QAccessible::CheckBox, QStringLiteral("Select Person 2")));
        QVERIFY2(screen.click(QAccessible::Button, QStringLiteral("Delete Person 2")), screen.why());
        QVERIFY(topModal(page.window));
        // The point lies near the window's corner, outside the dialog, so the click meets the
        // barrier around it.
        if (how == QLatin1String("barrier")) QVERIFY(screen.clickAt(QPoint(5, 5)));
        else if (how == QLatin1String("cancel")) QTest::mouseClick(dialogButton(page.window, QStringLiteral("Cancel")), Qt::LeftButton);
        else QTest::mouseClick(dialogButton(page.window, QStringLiteral("Delete")), Qt::LeftButton);
        QVERIFY(screen.waitFor([&] { return !topModal(page.window); }));
        QCOMPARE(called, calls);
        QCOMPARE(page.snack(), snack);
        // Three rows remain even after a successful delete. Whoever owns the data has to pass the
        // new list to setRows().
        QCOMPARE(page.footer(), QStringLiteral("Showing 1\u20133 of 3"));
        QCOMPARE(page.selection(), QStringLiteral("1 selected"));
    }

    // A table that left the screen before the handler answered stays quiet on
    // success; one still shown reports a failure.
    void deleteAnswerAfterTheTableLeft() {
        TestScope scope;
        QList<AdminRow> rows = people(2);
        AdminTable::Fields f = fields(rows);
        Callback<bool> pending;
        // Keeps the callback instead of answering, so the test can choose when the answer comes
        // and what has happened to the table by then.
        f.onDelete = [&](const AdminRow&, Callback<bool> done) { pending = done; };
        Page page(f);
        ScreenDriver screen(&page.window);
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Delete Person 1")));
        QTest::mouseClick(dialogButton(page.window, QStringLiteral("Delete")), Qt::LeftButton);
        // The handler may run some time after the click, so the test waits until it holds the
        // callback; calling an empty one would fail.
        QVERIFY(screen.waitFor([&] { return bool(pending); }));
        page.table->hide();
        pending(true);
        QCOMPARE(page.snack(), QString());
        // Deleting the table takes it out of the window's children, so the window will not delete
        // it again. `page.table` must not be used after this line.
        delete page.table;
        // The same callback is called once more, now with the table destroyed. It has to notice
        // that and do nothing, not even report the failure.
        pending(ApiException{QStringLiteral("late"), 500});
        QCOMPARE(page.snack(), QString());
    }

    // Without a delete handler the confirmation still shows; confirming does nothing.
    void deleteWithoutHandler() {
        TestScope scope;
        QList<AdminRow> rows = people(1);
        Page page(fields(rows));
        ScreenDriver screen(&page.window);
        QVERIFY(screen.click(QAccessible::Button, QStringLiteral("Delete Person 1")));
        QTest::mouseClick(dialogButton(page.window, QStringLiteral("Delete")), Qt::LeftButton);
        // Confirming closes the dialog although there is nothing to run, and no message claims
        // that something was deleted.
        QVERIFY(screen.waitFor([&] { return !topModal(page.window); }));
        QCOMPARE(page.snack(), QString());
        QCOMPARE(page.footer(), QStringLiteral("Showing 1\u20131 of 1"));
    }
};

QUORVIN_TEST(TestAdminTable)
#include "test_admin_table.moc"
