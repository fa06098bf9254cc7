/*
 * Opens auth routes in a test window of a chosen width and inspects the widgets found under the
 * page shown. One test filters the desk scenes down to the visible ones and reads which form is in
 * use; the other finds the feature list and the quote card in one parent, forces that parent's
 * width and measures the positions its layout gives them. Each data row builds its own window, so
 * no row depends on another.
 */
#include "features/auth/presentation/widgets/brand_panels.h"
#include "support/app_window.h"
#include "support/test_registry.h"

#include <QLayout>
#include <QtTest>

using quorvin::test::AppWindow;

namespace {

// The desk scenes the page shown now holds, visible ones only.
QList<EduIllustration*> shownScenes(AppWindow& app) {
    QList<EduIllustration*> shown;
    // findChildren also returns hidden scenes. isVisibleTo asks about visibility relative to the
    // page, so the answer doesn't depend on the window itself being on screen.
    for (EduIllustration* scene : app.page()->findChildren<EduIllustration*>())
        if (scene->isVisibleTo(app.page())) shown << scene;
    return shown;
}

}  // namespace

class TestBrandPanelLayouts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The brand pane holds the small desk scene; the narrow layouts end in
    // the wide one (with the building).
    void theDeskSceneIsWideOnlyInNarrowLayouts_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("sign-in, brand pane") << "/sign-in" << 1280 << false;
        QTest::newRow("registration, brand pane") << "/sign-up" << 1280 << false;
        QTest::newRow("sign-in, narrow") << "/sign-in" << 420 << true;
        QTest::newRow("registration, narrow") << "/sign-up" << 420 << true;
        QTest::newRow("e-mail code, narrow") << "/email-login" << 420 << true;
        QTest::newRow("phone code, narrow") << "/phone-login" << 420 << true;
        QTest::newRow("forgotten password, narrow") << "/forgot-password" << 420 << true;
    }
    void theDeskSceneIsWideOnlyInNarrowLayouts() {
        QFETCH(QString, route);
        QFETCH(int, width);
        QFETCH(bool, wide);
        AppWindow app(width);
        app.go(route);
        const QList<EduIllustration*> scenes = shownScenes(app);
        // The count is checked before first(), which needs a non-empty list; a mismatch leaves the
        // test here.
        QCOMPARE(scenes.size(), 1);
        QCOMPARE(scenes.first()->wide(), wide);
    }

    // The feature list takes the free width, then 28, then the quote card.
    void theShowcaseKeepsItsGap_data() {
        QTest::addColumn<QString>("route");
        QTest::newRow("sign-in") << "/sign-in";
        QTest::newRow("registration") << "/sign-up";
    }
    void theShowcaseKeepsItsGap() {
        QFETCH(QString, route);
        AppWindow app(1440);
        app.go(route);
        auto* list = app.page()->findChild<BrandFeatureList*>();
        auto* quote = app.page()->findChild<QuoteCard*>();
        QVERIFY(list && quote);
        QWidget* showcase = list->parentWidget();
        QCOMPARE(quote->parentWidget(), showcase);
        showcase->resize(900, showcase->sizeHint().height());
        // Places the children at once, so the positions read below belong to the width of 900.
        // With a card 300 wide, it would start at 600 and the list would end at 572.
        showcase->layout()->activate();
        QCOMPARE(quote->x() + quote->width(), 900);
        QCOMPARE(quote->x() - (list->x() + list->width()), 28);
        QCOMPARE(list->x(), 0);
    }
};

QUORVIN_TEST(TestBrandPanelLayouts)
#include "test_brand_panel_layouts.moc"
