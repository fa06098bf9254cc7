#include "core/session/accessibility_cubit.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_cubit.h"
#include "core/widgets/quorvin_logo.h"
#include "support/screen_driver.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QVBoxLayout>
#include <QtTest>

namespace {

// The opaque colours painted inside `area` of the logo.
QSet<QRgb> inkIn(QuorvinLogo& logo, const QRectF& area) {
    QImage img(logo.size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    logo.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    QSet<QRgb> out;
    const QRect r = area.toAlignedRect() & img.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qAlpha(img.pixel(x, y)) == 255) out << (img.pixel(x, y) | 0xFF000000u);
    return out;
}

}  // namespace

class TestQuorvinLogo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void measuresAtSize38() {
        quorvin::test::TestScope scope;
        QuorvinLogo logo(38, true, false);
        const QuorvinLogo::Geometry g = logo.measures();
        QCOMPARE(g.nameFontSize, 21.28);
        QCOMPARE(g.taglineFontSize, 8.93);
        QCOMPARE(g.gap, 10.64);
        QCOMPARE(g.markRadius, 11.4);
        QCOMPARE(g.dotDiameter, 4.56);
        QCOMPARE(g.iconSize, 0.56 * 38);

        logo.resize(logo.sizeHint());
        QCOMPARE(logo.nameRect().left(), 38 + 10.64);
        QVERIFY(qAbs(logo.taglineRect().top() - logo.nameRect().bottom() - 0.08 * 38) < 1e-9);
        QCOMPARE(logo.sizeHint().height(), 38);  // the text column is shorter than the mark
        QVERIFY(logo.sizeHint().width() > 38 + 10.64 + logo.nameRect().width() - 1);
    }

    void aNarrowPlaceElidesTheTaglineInsteadOfCuttingIt() {
        quorvin::test::TestScope scope;
        AccessibilityCubit::instance().setTextScale(1.4);
        QWidget column;
        auto* box = new QVBoxLayout(&column);
        box->setContentsMargins(16, 0, 16, 0);
        auto* logo = new QuorvinLogo(38, true, false);
        box->addWidget(logo, 0, Qt::AlignLeft);
        const int full = logo->sizeHint().width();
        column.resize(full - 40 + 32, 80);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        QCOMPARE(logo->width(), full - 40);
        // Ink in the tagline's line, none in its last pixels: an ellipsis
        // ends it inside the box.
        const QRectF line = logo->taglineRect();
        QVERIFY(!inkIn(*logo, QRectF(line.left(), line.top(), 40, line.height())).isEmpty());
        QVERIFY(inkIn(*logo, QRectF(logo->width() - 2, line.top(), 2, line.height())).isEmpty());
        // Given its width, the whole tagline shows.
        column.resize(full + 32, 80);
        QTRY_COMPARE(logo->width(), full);
    }

    void markAloneIgnoresCompact_data() {
        QTest::addColumn<bool>("compact");
        QTest::newRow("not compact") << false;
        QTest::newRow("compact") << true;
    }
    void markAloneIgnoresCompact() {
        QFETCH(bool, compact);
        quorvin::test::TestScope scope;
        QuorvinLogo logo(38, false, compact);
        QCOMPARE(logo.sizeHint(), QSize(38, 38));
        QVERIFY(logo.nameRect().isEmpty());
        QVERIFY(logo.taglineRect().isEmpty());
    }

    void compactLeavesOutTheTagline() {
        quorvin::test::TestScope scope;
        QuorvinLogo logo(34, true, true);
        QVERIFY(!logo.nameRect().isEmpty());
        QVERIFY(logo.taglineRect().isEmpty());
        QCOMPARE(logo.accessibleDescription(), QString());
    }

    void textTakesTheThemeMarkDoesNot() {
        quorvin::test::TestScope scope;
        QuorvinLogo logo(64, true, false);
        logo.resize(logo.sizeHint());
        QVERIFY(inkIn(logo, logo.nameRect()).contains(QColor(0xFF1A1A2E).rgb()));
        const QSet<QRgb> lightMark = inkIn(logo, logo.markRect());

        ThemeCubit::instance().setDarkMode();
        QVERIFY(inkIn(logo, logo.nameRect()).contains(QColor(0xFFF5F5F5).rgb()));
        QVERIFY(!inkIn(logo, logo.nameRect()).contains(QColor(0xFF1A1A2E).rgb()));
        QCOMPARE(inkIn(logo, logo.markRect()), lightMark);
    }

    void onALightBackdropTheTextKeepsTheLightColours() {
        quorvin::test::TestScope scope;
        QWidget backdrop;
        backdrop.setProperty(QuorvinLogo::lightBackdropProperty, true);
        auto* holder = new QWidget(&backdrop);
        auto* logo = new QuorvinLogo(64, true, false, QString(), holder);
        logo->resize(logo->sizeHint());
        const QSet<QRgb> name = inkIn(*logo, logo->nameRect()), tagline = inkIn(*logo, logo->taglineRect());
        QVERIFY(name.contains(QColor(0xFF1A1A2E).rgb()));

        ThemeCubit::instance().setDarkMode();
        QVERIFY(ThemeController::instance().data().isDark());
        QCOMPARE(inkIn(*logo, logo->nameRect()), name);
        QCOMPARE(inkIn(*logo, logo->taglineRect()), tagline);
        backdrop.setProperty(QuorvinLogo::lightBackdropProperty, false);
        QVERIFY(!inkIn(*logo, logo->nameRect()).contains(QColor(0xFF1A1A2E).rgb()));
    }

    void markHasItsGoldDotAndWhiteCap() {
        quorvin::test::TestScope scope;
        QuorvinLogo logo(100, false, false);
        logo.resize(100, 100);
        // The dot: 12 across, its top 22 below the mark's top, its right edge 20 left of the right side.
        QVERIFY(!(inkIn(logo, QRectF(71, 25, 6, 6)) - inkIn(logo, QRectF(62, 25, 3, 3))).isEmpty());
        QVERIFY(inkIn(logo, QRectF(45, 45, 10, 10)).contains(QColor(Qt::white).rgb()));
        // Rounded corners (radius 30): the very corner is not painted.
        QVERIFY(inkIn(logo, QRectF(0, 0, 3, 3)).isEmpty());
    }

    void heroTagJoinsTwoPages() {
        quorvin::test::TestScope scope;
        QWidget navigator;
        auto* from = new QWidget(&navigator);
        auto* to = new QWidget(&navigator);
        auto* splash = new QuorvinLogo(64, true, false, QuorvinLogo::brandHeroTag, from);
        auto* signIn = new QuorvinLogo(50, true, false, QuorvinLogo::brandHeroTag, to);
        splash->move(100, 200);
        signIn->move(20, 30);
        QCOMPARE(splash->property("heroTag").toString(), QStringLiteral("brand-hero"));

        std::optional<HeroFlight> flight = QuorvinLogo::heroFlight(&navigator, from, to);
        QVERIFY(flight);
        QCOMPARE(flight->from.size(), QSizeF(64, 64));
        QCOMPARE(flight->to.topLeft(), QPointF(20, 30 + signIn->markRect().top()));
        // Both marks give way to the copy in flight, and come back after it.
        splash->resize(splash->sizeHint());
        signIn->resize(signIn->sizeHint());
        QVERIFY(!inkIn(*splash, splash->markRect()).isEmpty());
        flight->setHidden(true);
        QVERIFY(inkIn(*splash, splash->markRect()).isEmpty());
        QVERIFY(inkIn(*signIn, signIn->markRect()).isEmpty());
        flight->setHidden(false);
        QVERIFY(!inkIn(*splash, splash->markRect()).isEmpty());

        auto* plain = new QWidget(&navigator);
        new QuorvinLogo(48, true, false, QString(), plain);
        QVERIFY(!QuorvinLogo::heroFlight(&navigator, from, plain));
    }

    void screenReadersSeeTheName() {
        quorvin::test::TestScope scope;
        QWidget window;
        auto* box = new QVBoxLayout(&window);
        box->addWidget(new QuorvinLogo(44, true, false));
        quorvin::test::ScreenDriver screen(&window);
        QVERIFY2(screen.has(QAccessible::Graphic, QStringLiteral("Quorvin")), screen.why());
    }
};

QUORVIN_TEST(TestQuorvinLogo)
#include "test_quorvin_logo.moc"
