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

// Where the mark is drawn: a square of the logo's size at its left, centred in its height.
QRectF markArea(const QuorvinLogo& logo) {
    const double side = logo.measures().size;
    return {0, (std::max<double>(logo.height(), side) - side) / 2, side, side};
}

// The lines of text as drawn, top to bottom: bands of rows with solid ink
// right of the mark (the mark's soft shadow left out), each as wide as its ink.
QList<QRect> textLines(QuorvinLogo& logo) {
    QImage img(logo.size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    logo.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    const int from = int(std::ceil(logo.measures().size));
    QList<QRect> lines;
    QRect line;
    for (int y = 0; y < img.height(); ++y) {
        QRect row;
        for (int x = from; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) >= 160) row |= QRect(x, y, 1, 1);
        if (!row.isNull()) {
            line |= row;
        } else if (!line.isNull()) {
            lines << line;
            line = QRect();
        }
    }
    if (!line.isNull()) lines << line;
    return lines;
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
        const QList<QRect> lines = textLines(logo);
        QCOMPARE(lines.size(), 2);
        // The name starts the gap after the mark (give or take its first
        // letter's side bearing), the tagline under it at the same place.
        QVERIFY2(qAbs(lines[0].left() - (38 + 10.64)) < 3, qPrintable(QString::number(lines[0].left())));
        QVERIFY(qAbs(lines[1].left() - lines[0].left()) < 3);
        QVERIFY(lines[1].top() > lines[0].bottom());
        QCOMPARE(logo.sizeHint().height(), 38);  // the text column is shorter than the mark
        QVERIFY(logo.sizeHint().width() > lines[0].right());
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
        const QList<QRect> lines = textLines(*logo);
        QCOMPARE(lines.size(), 2);
        const QRect line = lines[1];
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
        // Given more room, nothing is drawn beside the mark.
        logo.resize(200, 38);
        QVERIFY(textLines(logo).isEmpty());
    }

    void compactLeavesOutTheTagline() {
        quorvin::test::TestScope scope;
        QuorvinLogo logo(34, true, true);
        logo.resize(logo.sizeHint().width() + 100, 34);
        QCOMPARE(textLines(logo).size(), 1);  // the name alone
        QCOMPARE(logo.accessibleDescription(), QString());
    }

    void textTakesTheThemeMarkDoesNot() {
        quorvin::test::TestScope scope;
        QuorvinLogo logo(64, true, false);
        logo.resize(logo.sizeHint());
        const QRect name = textLines(logo).value(0);
        QVERIFY(!name.isNull());
        QVERIFY(inkIn(logo, name).contains(QColor(0xFF1A1A2E).rgb()));
        const QSet<QRgb> lightMark = inkIn(logo, markArea(logo));

        ThemeCubit::instance().setDarkMode();
        QVERIFY(inkIn(logo, name).contains(QColor(0xFFF5F5F5).rgb()));
        QVERIFY(!inkIn(logo, name).contains(QColor(0xFF1A1A2E).rgb()));
        QCOMPARE(inkIn(logo, markArea(logo)), lightMark);
    }

    void onALightBackdropTheTextKeepsTheLightColours() {
        quorvin::test::TestScope scope;
        QWidget backdrop;
        backdrop.setProperty(QuorvinLogo::lightBackdropProperty, true);
        auto* holder = new QWidget(&backdrop);
        auto* logo = new QuorvinLogo(64, true, false, QString(), holder);
        logo->resize(logo->sizeHint());
        const QList<QRect> lines = textLines(*logo);
        QCOMPARE(lines.size(), 2);
        const QSet<QRgb> name = inkIn(*logo, lines[0]), tagline = inkIn(*logo, lines[1]);
        QVERIFY(name.contains(QColor(0xFF1A1A2E).rgb()));

        ThemeCubit::instance().setDarkMode();
        QVERIFY(ThemeController::instance().data().isDark());
        QCOMPARE(inkIn(*logo, lines[0]), name);
        QCOMPARE(inkIn(*logo, lines[1]), tagline);
        backdrop.setProperty(QuorvinLogo::lightBackdropProperty, false);
        QVERIFY(!inkIn(*logo, lines[0]).contains(QColor(0xFF1A1A2E).rgb()));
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

        std::optional<HeroFlight> flight = QuorvinLogo::heroFlight(&navigator, from, to);
        QVERIFY(flight);
        QCOMPARE(flight->from.size(), QSizeF(64, 64));
        QCOMPARE(flight->to.topLeft(), QPointF(20, 30 + markArea(*signIn).top()));
        // Both marks give way to the copy in flight, and come back after it.
        splash->resize(splash->sizeHint());
        signIn->resize(signIn->sizeHint());
        QVERIFY(!inkIn(*splash, markArea(*splash)).isEmpty());
        flight->setHidden(true);
        QVERIFY(inkIn(*splash, markArea(*splash)).isEmpty());
        QVERIFY(inkIn(*signIn, markArea(*signIn)).isEmpty());
        flight->setHidden(false);
        QVERIFY(!inkIn(*splash, markArea(*splash)).isEmpty());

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
