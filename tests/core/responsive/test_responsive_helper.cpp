/*
 * Checks which form a width picks, and that a watcher reports the width of its own widget or of
 * the window, whichever it was made for.
 */
#include "core/responsive/responsive_helper.h"
#include "support/test_registry.h"

#include <QtTest>

#include <cmath>

class TestResponsiveHelper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A limit belongs to the wider form: 599.9 is still mobile and 600 is tablet, 1199 is tablet
    // and 1200 is desktop.
    void windowWidthsPickTheForm_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("type");
        QTest::newRow("0") << 0.0 << "DeviceType.mobile";
        QTest::newRow("599") << 599.0 << "DeviceType.mobile";
        QTest::newRow("599.9") << 599.9 << "DeviceType.mobile";
        QTest::newRow("600") << 600.0 << "DeviceType.tablet";
        QTest::newRow("1199") << 1199.0 << "DeviceType.tablet";
        QTest::newRow("1200") << 1200.0 << "DeviceType.desktop";
        // NaN compares false with any limit; this row pins that it ends as desktop.
        QTest::newRow("not a number") << std::nan("") << "DeviceType.desktop";
    }
    void windowWidthsPickTheForm() {
        QFETCH(double, width);
        QFETCH(QString, type);
        QCOMPARE(deviceTypeText(ResponsiveHelper::deviceTypeForWidth(width)), type);
    }

    void aWatcherReportsTheWidthItWasAskedFor() {
        QWidget window;
        window.resize(900, 600);
        auto* page = new QWidget(&window);
        page->setGeometry(0, 0, 500, 600);
        std::vector<int> own, windows;
        new WidthWatcher(page, WidthOf::self, [&](int w) { own.push_back(w); });
        new WidthWatcher(page, WidthOf::window, [&](int w) { windows.push_back(w); });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(own.back(), 500);
        QCOMPARE(windows.back(), 900);
        // Goes by the window, 900 wide; the page's own 500 would be mobile.
        QVERIFY(ResponsiveHelper::isTablet(page));
        window.resize(1300, 600);
        QTRY_COMPARE(windows.back(), 1300);
        // No layout ties the page to the window, so its width stays at 500.
        QCOMPARE(own.back(), 500);
        QVERIFY(!ResponsiveHelper::isMobile(page) && !ResponsiveHelper::isTablet(page));
        page->resize(420, 600);
        QCOMPARE(own.back(), 420);
        // One report per change.
        const size_t reports = windows.size();
        // Only the height changes, from 600 to 700, which a width watcher must not report.
        window.resize(1300, 700);
        QTest::qWait(20);  // checks that no second report follows
        QCOMPARE(windows.size(), reports);
    }
};

QUORVIN_TEST(TestResponsiveHelper)
#include "test_responsive_helper.moc"
