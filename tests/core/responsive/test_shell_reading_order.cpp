// The shell as a keyboard and screen-reader user meets it: Tab goes in
// reading order (the header from its left end, the sidebar, the page, the
// copilot panel) at every width, every stop is a control with a name, and a
// snack bar leaves the panels free.
#include "core/responsive/copilot_panel.h"
#include "core/ui/conversation_list.h"
#include "core/ui/focus_keeper.h"
#include "core/ui/overlay_host.h"
#include "core/ui/reading_order.h"
#include "core/widgets/update_banner.h"
#include "shell_fixture.h"
#include "support/screen_driver.h"
#include "support/snack_reader.h"
#include "support/test_registry.h"

#include <QAbstractScrollArea>
#include <QAccessibleInterface>
#include <QtTest>

using namespace quorvin::test;

namespace {

// Which part of the shell holds `w`.
QString partOf(ResponsiveScaffold* shell, QWidget* w) {
    auto in = [w](QWidget* part) { return part && (part == w || part->isAncestorOf(w)); };
    if (in(shell->sidebar())) return QStringLiteral("sidebar");
    if (in(shell->aiPanel())) return QStringLiteral("copilot");
    if (in(shell->child())) return QStringLiteral("page");
    if (in(shell->findChild<UpdateBanner*>())) return QStringLiteral("banner");
    if (in(shell->bottomBar())) return QStringLiteral("bottom bar");
    if (in(shell)) return QStringLiteral("header");
    return QStringLiteral("outside");
}

// One round of Tab from the header's first control: the stops in order.
QList<QWidget*> tabRound(QWidget* window, QWidget* first) {
    first->setFocus(Qt::TabFocusReason);
    QList<QWidget*> stops{first};
    for (int i = 0; i < 400; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now || now == first) break;
        stops << now;
    }
    return stops;
}

QString describe(QWidget* w) {
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
    return i ? roleName(i->role()) + QStringLiteral(" \"") + i->text(QAccessible::Name) + QLatin1Char('"')
             : QStringLiteral("?");
}

}  // namespace

class TestShellReadingOrder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tabGoesHeaderSidebarPageCopilot_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("desktop") << 1440;
        QTest::newRow("tablet") << 1000;
    }
    void tabGoesHeaderSidebarPageCopilot() {
        QFETCH(int, width);
        ShellApp app(UserRole::teacher, width);
        ScreenDriver screen(&app.window);
        ResponsiveScaffold* shell = app.shell();
        QVERIFY(shell && shell->aiPanel());
        // The header's left end, at both widths.
        QWidget* first = screen.find(QAccessible::Button, QStringLiteral("Toggle sidebar"));
        QVERIFY(first);
        const QList<QWidget*> stops = tabRound(&app.window, first);
        QStringList parts, names;
        for (QWidget* w : stops) {
            const QString part = partOf(shell, w);
            if (parts.isEmpty() || parts.last() != part) parts << part;
            names << part + QStringLiteral(": ") + describe(w);
        }
        QCOMPARE(parts, (QStringList{"header", "sidebar", "page", "copilot"}));
        // The round closed: the Tab after the last stop came back to the first.
        QCOMPARE(QApplication::focusWidget(), first);
        // Shift+Tab walks the same round backwards.
        QTest::keyClick(first, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), stops.last());
        // Every stop is a control with a name: no frame that only scrolls.
        for (const QString& n : names) QVERIFY2(!n.endsWith(QLatin1String("\"\"")), qPrintable(n));
        // A conversation list is a stop, as a named list, only while its keys
        // move through the messages: the copilot's greeting fits its panel.
        QWidget* copilotList = shell->aiPanel()->findChild<ui::ConversationList*>();
        QVERIFY(copilotList);
        QVERIFY(!stops.contains(copilotList));
        for (QWidget* w : stops)
            if (qobject_cast<QAbstractScrollArea*>(w))
                QVERIFY2(QAccessible::queryAccessibleInterface(w)->role() == QAccessible::List, qPrintable(describe(w)));
        // The header reads from its left end.
        QList<QWidget*> header;
        for (QWidget* w : stops)
            if (partOf(shell, w) == QLatin1String("header")) header << w;
        for (qsizetype i = 1; i < header.size(); ++i) QVERIFY(ui::readsBefore(header[i - 1], header[i], &app.window));
    }

    // The teacher's copilot panel is open at 1440 px: a snack bar keeps clear
    // of it and of the sidebar, and spans the window again once the panel closes.
    void aSnackBarLeavesThePanelsFree() {
        ShellApp app(UserRole::teacher, 1440);
        ResponsiveScaffold* shell = app.shell();
        QVERIFY(shell->aiPanel() && shell->sidebar());
        ui::OverlayHost* host = ui::OverlayHost::of(&app.window);
        host->showSnack(QStringLiteral("Saved"));
        ui::SnackBar* snack = shownSnack(&app.window);
        QVERIFY(snack);
        auto rectOf = [&](QWidget* w) { return QRect(w->mapTo(&app.window, QPoint(0, 0)), w->size()); };
        QTRY_VERIFY(!rectOf(snack).intersects(rectOf(shell->aiPanel())));
        QVERIFY(!rectOf(snack).intersects(rectOf(shell->sidebar())));
        // Still at the bottom, between the two.
        QVERIFY(rectOf(snack).bottom() > app.window.height() - 40);
        QVERIFY(rectOf(snack).width() >= 240);
        QWidget* close = findUnder(shell->aiPanel(), QAccessible::Button, QStringLiteral("Close"));
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
        QTRY_VERIFY(rectOf(snack).right() > app.window.width() - 40);
        QVERIFY(!rectOf(snack).intersects(rectOf(shell->sidebar())));
    }
};

QUORVIN_TEST(TestShellReadingOrder)
#include "test_shell_reading_order.moc"
