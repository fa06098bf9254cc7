// The kits follow the text scale and high contrast: sizes of painted text
// and icons at 1.0 and 1.4, colours of text styles and dividers under high
// contrast in both themes.
#include "core/responsive/shell_parts.h"
#include "core/session/accessibility_cubit.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_cubit.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/painters.h"
#include "features/dashboard/presentation/widgets/dashboard_stats.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QImage>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Make = std::function<QWidget*()>;
using Ink = std::function<bool(QColor)>;

QImage rendered(QWidget* w) {
    if (!w->testAttribute(Qt::WA_Resized)) w->resize(w->sizeHint().expandedTo(w->minimumSize()));
    w->ensurePolished();
    QImage img(w->size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// Columns [first, last] that hold ink; width 0 when none.
struct Extent {
    int first = -1, last = -1;
    int width() const { return first < 0 ? 0 : last - first + 1; }
};
Extent inkColumns(const QImage& img, const Ink& ink) {
    Extent e;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (ink(QColor::fromRgba(img.pixel(x, y)))) {
                if (e.first < 0) e.first = x;
                e.last = x;
                break;
            }
    return e;
}

bool whiteInk(QColor c) { return c.alpha() > 200 && c.red() > 235 && c.green() > 235 && c.blue() > 235; }
bool redInk(QColor c) { return c.alpha() > 200 && c.red() > 200 && c.green() < 110 && c.blue() < 110; }
// The initials' red, darkened as far as it must to read on its pale disc.
bool redGlyph(QColor c) { return c.alpha() > 160 && c.red() - c.green() > 80 && c.red() - c.blue() > 80; }

void setScale(double scale) {
    AccessibilityCubit::instance().setTextScale(scale);
    QCoreApplication::processEvents();
}

}  // namespace

class TestKitScaleContrast : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Measured at 1.0 and at 1.4: the measure grows with the text (at least
    // 1.15 times: paddings stay, shapes limit) and, where the text lives
    // inside a shape, stays inside it.
    void sizesFollowTheTextScale_data() {
        QTest::addColumn<Make>("make");
        // what is measured: the size hint's width (no ink test) or the painted ink's width
        QTest::addColumn<Ink>("ink");
        QTest::addColumn<int>("limit");  // the widest the ink may be; 0: no limit

        QTest::newRow("kit icon") << Make([] { return new ui::Icon(QStringLiteral("school_rounded"), 20); }) << Ink()
                                  << 0;
        QTest::newRow("shell pill (New, badge)")
            << Make([] { return new shell::Pill(QStringLiteral("New"), false, false); }) << Ink() << 0;
        QTest::newRow("dashboard status chip")
            << Make([] { return new DashStatusChip(QStringLiteral("Paid"), dash::green); }) << Ink() << 0;
        QTest::newRow("dashboard pill")
            << Make([] {
                   return new DashPill(QStringLiteral("BETA"), dash::text(10, 800), dash::accent, 0.12, 6, {6, 2, 6, 2});
               })
            << Ink() << 0;
        // Initials of a 40 disc: the text grows, within 80 % of the disc.
        QTest::newRow("shell avatar initials")
            << Make([] { return new shell::Avatar(QStringLiteral("AM"), 40); }) << Ink(whiteInk) << 33;
        QTest::newRow("person avatar initials")
            << Make([] { return new DashPersonAvatar(QStringLiteral("Ama Mensah"), 40, dash::red); }) << Ink(redGlyph)
            << 33;
        // The red count at the corner of a 40 header button.
        QTest::newRow("header badge count")
            << Make([] {
                   return new shell::HeaderIcon(QStringLiteral("notifications_outlined"), QStringLiteral("12"),
                                                QStringLiteral("Notifications"), [] {});
               })
            << Ink(redInk) << 40;
    }
    void sizesFollowTheTextScale() {
        QFETCH(Make, make);
        QFETCH(Ink, ink);
        QFETCH(int, limit);
        quorvin::test::TestScope scope;
        auto measure = [&] {
            std::unique_ptr<QWidget> w(make());
            if (!ink) return w->sizeHint().width();
            const Extent e = inkColumns(rendered(w.get()), ink);
            if (limit) {
                const int shown = w->width();
                // Centred and inside the shape.
                [&] { QVERIFY2(e.width() <= limit, qPrintable(QStringLiteral("ink %1 wide").arg(e.width()))); }();
                [&] { QVERIFY(e.first >= 0 && e.last < shown); }();
            }
            return e.width();
        };
        setScale(1.0);
        const int plain = measure();
        setScale(1.4);
        const int large = measure();
        QVERIFY2(plain > 0, "something is drawn");
        QVERIFY2(large >= plain * 1.15, qPrintable(QStringLiteral("%1 at 1.0, %2 at 1.4").arg(plain).arg(large)));
    }

    // Under high contrast every text style and divider of the kits takes the
    // high-contrast colours of its theme; without it they keep the theme's own.
    void coloursFollowHighContrast_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<uint>("main");
        QTest::addColumn<uint>("secondary");
        QTest::addColumn<uint>("divider");
        QTest::newRow("light") << false << 0xFF000000u << 0xFF1A1A1Au << 0x73000000u;
        QTest::newRow("dark") << true << 0xFFFFFFFFu << 0xB3FFFFFFu << 0x4DFFFFFFu;
    }
    void coloursFollowHighContrast() {
        QFETCH(bool, dark);
        QFETCH(uint, main);
        QFETCH(uint, secondary);
        QFETCH(uint, divider);
        quorvin::test::TestScope scope;
        if (dark) ThemeCubit::instance().setDarkMode();
        else ThemeCubit::instance().setLightMode();
        auto texts = [] {
            return QList<QColor>{ui::ThemeTextStyle(&TextTheme::titleLarge).resolve().color,
                                 ui::ThemeTextStyle(&TextTheme::bodyLarge).resolve().color,
                                 ui::ThemeTextStyle(&TextTheme::bodyMedium).resolve().color,
                                 ui::ThemeTextStyle(&TextTheme::bodySmall).resolve().color,
                                 ui::ThemeTextStyle(&TextTheme::labelSmall).resolve().color,
                                 dash::text(14).resolve().color,
                                 dash::text(13, 400, dash::mutedColor()).resolve().color,
                                 dash::hint(currentTheme())};
        };
        auto dividerPixel = [] {
            DashDivider line(1.0);
            line.resize(40, 1);
            const QImage img = rendered(&line);
            return img.pixelColor(20, 0);
        };
        const QList<QColor> before = texts();
        AccessibilityCubit::instance().setHighContrast(true);
        QCoreApplication::processEvents();
        const QColor m = QColor::fromRgba(main), s = QColor::fromRgba(secondary), d = QColor::fromRgba(divider);
        const QList<QColor> after = texts();
        QCOMPARE(after, (QList<QColor>{m, m, s, s, s, m, s, s}));
        QVERIFY(before != after);
        const ThemeData& t = currentTheme();
        QCOMPARE(t.divider.color, d);
        QCOMPARE(dash::divider(t), d);
        const QColor pixel = dividerPixel();
        QVERIFY2(std::abs(pixel.alpha() - d.alpha()) <= 1 && std::abs(pixel.red() - d.red()) <= 2,
                 qPrintable(pixel.name(QColor::HexArgb)));

        AccessibilityCubit::instance().setHighContrast(false);
        QCoreApplication::processEvents();
        QCOMPARE(texts(), before);
    }
};

QUORVIN_TEST(TestKitScaleContrast)
#include "test_kit_scale_contrast.moc"
