/*
 * Checks how the theme in force is worked out from the chosen mode, the platform's preference and
 * the accessibility settings, and how it reaches the application's palette, font and style. The
 * tests change the cubits or the platform object, then read ThemeController and count its signals.
 * The blending test swaps in a hand-driven clock and timers, so it doesn't depend on real time.
 * The later tests render real widgets to images and compare pixels with the theme's colours, using
 * the contrast helpers to find text and marks.
 */
#include "core/session/accessibility_cubit.h"
#include "core/theme/app_text_theme.h"
#include "core/theme/app_theme.h"
#include "core/theme/system_appearance.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_cubit.h"
#include "core/theme/theme_style.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QScrollBar>
#include <QStyleOption>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>

namespace {
// Keeps the alpha byte, which QColor's own QRgb constructor drops: 0xB3FFFFFF stays white at alpha
// 179.
QColor argb(QRgb v) { return QColor::fromRgba(v); }

// Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted. Black
// gives 0 and white gives 1.
double luminance(const QColor& c) {
    auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
// The WCAG contrast ratio, the same in either order. It runs from 1 for equal luminance to 21 for
// black on white, (1 + 0.05) / (0 + 0.05).
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// Compares each channel by itself and leaves alpha out, so transparency has to be checked
// separately.
bool closeTo(const QColor& a, const QColor& b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}
// The pixel of `area` that stands out most from `background` (a glyph's core).
QColor strongest(const QImage& image, const QRect& area, const QColor& background) {
    QColor best = background;
    // 1 is the lowest possible ratio, so an area filled with the background colour returns that
    // background.
    double most = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (const QColor c = image.pixelColor(x, y); contrast(c, background) > most) {
                most = contrast(c, background);
                best = c;
            }
    return best;
}
}  // namespace

class TestThemeController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void modeChoosesAndSystemFollowsThePlatform() {
        quorvin::test::TestScope scope;
        SystemAppearance& platform = scope.get<SystemAppearance>();
        ThemeController& theme = ThemeController::instance();
        QCOMPARE(theme.data(), QuorvinTheme::light());
        // The palette alone isn't enough: the scroll bar and drop-down tests below depend on this
        // style being installed.
        QVERIFY(qobject_cast<ThemeStyle*>(QApplication::style()));
        QCOMPARE(QApplication::palette().color(QPalette::Window), argb(0xFFF8F9FB));

        QSignalSpy changed(&theme, &ThemeController::changed);
        platform.setPrefersDark(true);
        // No time passes between the platform's change and this check, so the theme switches at
        // once here, unlike in the blending test, which provides a ThemeAnimation.
        QCOMPARE(theme.data(), QuorvinTheme::dark());
        QCOMPARE(QApplication::palette().color(QPalette::Window), argb(0xFF000000));
        ThemeCubit::instance().setLightMode();
        QVERIFY(!currentTheme().isDark());
        platform.setPrefersDark(false);  // not followed outside system mode
        platform.setPrefersDark(true);
        QVERIFY(!currentTheme().isDark());
        ThemeCubit::instance().toggleTheme();
        QVERIFY(currentTheme().isDark());
        // One signal each for the platform turning dark, the light mode and the toggle. The two
        // platform changes made in light mode add none.
        QCOMPARE(changed.count(), 3);
    }

    void accessibilityAppliesToTheChosenTheme() {
        quorvin::test::TestScope scope;
        AccessibilityCubit& a11y = AccessibilityCubit::instance();
        ThemeCubit::instance().setDarkMode();
        a11y.setDyslexiaFont(true);
        a11y.setHighContrast(true);
        // Bound once and read again after the switch to light, so the test relies on data()
        // referring to the controller's live theme and not to a copy.
        const ThemeData& t = ThemeController::instance().data();
        QCOMPARE(t.colors.onSurface, argb(0xFFFFFFFF));
        // Even in high contrast the secondary text colour is translucent: 0xB3 is 179 of 255,
        // about 70 % white.
        QCOMPARE(t.colors.onSurfaceVariant, argb(0xB3FFFFFF));
        QCOMPARE(t.text.bodyMedium.family, QStringLiteral("OpenDyslexic"));
        ThemeCubit::instance().setLightMode();
        QCOMPARE(t.colors.onSurface, argb(0xFF000000));
        QCOMPARE(t.dividerColor, argb(0x73000000));
        QCOMPARE(t.text.labelSmall.family, QStringLiteral("OpenDyslexic"));
    }

    void changeBlendsLinearlyOver200ms() {
        quorvin::test::TestScope scope;
        auto timers = std::make_shared<quorvin::test::ManualTimers>();
        const QDateTime t0(QDate(2026, 3, 1), QTime(9, 0));
        auto clock = std::make_shared<quorvin::test::FixedClock>(t0);
        scope.provide<Timers>(timers);
        scope.provide<Clock>(clock);
        scope.provide(std::make_shared<ThemeAnimation>());
        ThemeController& theme = ThemeController::instance();

        ThemeCubit::instance().setDarkMode();
        // Choosing a mode only starts the blend; the colours wait for the first timer tick.
        QCOMPARE(theme.data().colors.primary, argb(0xFF2D4FFF));  // nothing moved yet
        // The clock and the timers move separately. The tick only prompts an update, and progress
        // comes from the clock: 100 of 200 ms is one half, although the timers advance by just 16
        // ms.
        clock->set(t0.addMSecs(100));
        timers->advance(16);
        // 0xFF2D4FFF -> 0xFF5A73FF and 0xFFF8F9FB -> black, half way.
        const QColor p = theme.data().colors.primary;
        // Red goes from 45 to 90, so half way is 67.5 and either 67 or 68 passes. Green goes from
        // 79 to 115, which gives exactly 97.
        QVERIFY2(qAbs(p.red() - 67.5) <= 0.5 && p.green() == 97 && p.blue() == 255 && p.alpha() == 255,
                 qPrintable(p.name(QColor::HexArgb)));
        const QColor s = theme.data().scaffoldBackground;
        // From 248, 249 and 251 down to 0, half way is 124, 124.5 and 125.5; the two fractions may
        // round either way.
        QVERIFY2(qAbs(s.red() - 124) <= 0 && qAbs(s.green() - 124.5) <= 0.5 && qAbs(s.blue() - 125.5) <= 0.5,
                 qPrintable(s.name(QColor::HexArgb)));
        // The application palette must follow each step of the blend, not just its end.
        QCOMPARE(QApplication::palette().color(QPalette::Window), s);
        // Brightness has no middle value, so the theme counts as light until the blend is over.
        QVERIFY(!theme.data().isDark());

        clock->set(t0.addMSecs(200));
        timers->advance(16);
        QCOMPARE(theme.data(), QuorvinTheme::dark());
        // A finished blend must stop its timer, or it would go on ticking with nothing to change.
        QCOMPARE(timers->activeCount(), 0);
    }

    void textScaleAndFamilyRelayoutColoursRepaint() {
        quorvin::test::TestScope scope;
        QFont big = QApplication::font();
        big.setPointSizeF(40);  // the platform's own large-text setting
        QApplication::setFont(big);
        ThemeController& theme = ThemeController::instance();
        QSignalSpy changed(&theme, &ThemeController::changed);
        QSignalSpy metrics(&theme, &ThemeController::metricsChanged);
        AccessibilityCubit& a11y = AccessibilityCubit::instance();

        // High contrast changes colours only, so widgets need a repaint but no new layout.
        a11y.setHighContrast(true);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(metrics.count(), 0);

        a11y.setTextScale(1.4);
        QCOMPARE(metrics.count(), 1);
        QCOMPARE(currentTextScale(), 1.4);
        // 14 px × 1.4 = 19.6, drawn at the nearest whole pixel.
        QCOMPARE(QFontInfo(currentTheme().text.bodyMedium.font(currentTextScale())).pixelSize(), 20);
        // The platform's 40 pt must not add to the scale: the application font has the same 20 px
        // as the theme's body text.
        QCOMPARE(QFontInfo(QApplication::font()).pixelSize(), 20);

        a11y.setDyslexiaFont(true);
        // Another family has other glyph widths, so it calls for a new layout even at an unchanged
        // size.
        QCOMPARE(metrics.count(), 2);
        QCOMPARE(QApplication::font().family(), QStringLiteral("OpenDyslexic"));

        // Held only: nothing drawn changes.
        const int before = changed.count();
        a11y.setColorBlind(ColorBlindMode::protanopia);
        a11y.setReduceMotion(true);
        QCOMPARE(changed.count(), before);
    }

    void scrollBarsHaveARoundedThumbAndNoArrows() {
        quorvin::test::TestScope scope;
        ThemeController::instance();
        QScrollBar bar(Qt::Vertical);
        bar.setRange(0, 300);
        bar.setPageStep(100);
        bar.resize(bar.sizeHint().width(), 400);
        QCOMPARE(bar.width(), 10);  // what the pointer has to grab
        // Filled in by hand because QScrollBar's initStyleOption is protected. The values must
        // match the bar set up above.
        QStyleOptionSlider opt;
        opt.initFrom(&bar);
        opt.orientation = Qt::Vertical;
        opt.minimum = 0;
        opt.maximum = 300;
        opt.pageStep = 100;
        QStyle* style = bar.style();
        QVERIFY(style->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarAddLine, &bar).isEmpty());
        QVERIFY(style->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSubLine, &bar).isEmpty());
        // The thumb is the page's share of the whole, and moves to the end.
        for (const auto& [value, top] : {std::pair{0, 0}, std::pair{300, 300}}) {
            opt.sliderPosition = opt.sliderValue = value;
            const QRect thumb = style->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, &bar);
            // The whole is the range plus one page, 300 + 100 = 400. A page of 100 is a quarter of
            // it, so 100 of the 400 px, which leaves 300 px of travel for the top edge.
            QCOMPARE(thumb.height(), 100);
            QCOMPARE(thumb.top(), top);
            QCOMPARE(style->hitTestComplexControl(QStyle::CC_ScrollBar, &opt, thumb.center(), &bar),
                     QStyle::SC_ScrollBarSlider);
        }
        // The thumb in the theme's outline on no track.
        QImage image(bar.size(), QImage::Format_ARGB32);
        // Starts transparent and renders without the window background, so any pixel the style
        // doesn't paint keeps alpha 0.
        image.fill(Qt::transparent);
        bar.render(&image, {}, {}, QWidget::DrawChildren);
        // The bar stands at value 0 with its thumb over rows 0 to 99. Row 40 is inside it and row
        // 300 is bare track, both at the middle of the 10 px width.
        QCOMPARE(QColor(image.pixel(5, 40)), currentTheme().colors.outline);
        QCOMPARE(qAlpha(image.pixel(5, 300)), 0);
    }

    // A drop-down list opens as the kit's menu in the theme's colours: a
    // rounded panel in the surface colour edged in the outline, rows in the
    // combo box's font with readable text, the chosen row tinted and marked.
    void dropDownListsOpenInTheThemesLook() {
        quorvin::test::TestScope scope;
        ThemeController::instance();
        QWidget window;
        auto* combo = new QComboBox(&window);
        (new QVBoxLayout(&window))->addWidget(combo);
        combo->addItems({QStringLiteral("All roles"), QStringLiteral("Teacher"), QStringLiteral("Research & Development")});
        QFont font = combo->font();
        // A size set on the combo box itself shows whether the rows take its font or the
        // application's.
        font.setPixelSize(20);
        combo->setFont(font);
        combo->setCurrentIndex(1);
        window.resize(360, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QList<QColor> surfaces;
        // The same combo box opens in both modes, so a list that kept its first colours would fail
        // the second time round.
        for (bool dark : {false, true}) {
            if (dark) ThemeCubit::instance().setDarkMode();
            else ThemeCubit::instance().setLightMode();
            const ThemeData& t = currentTheme();
            combo->showPopup();
            // The list opens in a window of its own, so the view's window is the popup and not the
            // test window.
            QWidget* panel = combo->view()->window();
            QVERIFY(panel != &window);
            QTRY_VERIFY(panel->isVisible());
            QVERIFY(panel->testAttribute(Qt::WA_TranslucentBackground));
            const QImage image = panel->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            // The checks below use widget coordinates as pixel positions, which only holds while
            // the two sizes are equal.
            QCOMPARE(image.size(), panel->size());

            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);  // a rounded corner
            QCOMPARE(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
            // Half way down there is no rounding: column 0 is the outline and column 3 is already
            // the surface.
            QVERIFY(closeTo(image.pixelColor(0, image.height() / 2), t.colors.outline));
            QVERIFY(closeTo(image.pixelColor(3, image.height() / 2), t.colors.surface));
            surfaces << image.pixelColor(3, image.height() / 2);

            // visualRect is relative to the view's viewport, while the image shows the whole
            // panel, so the corner is mapped across.
            auto rowRect = [&](int row) {
                const QRect r = combo->view()->visualRect(combo->model()->index(row, 0));
                return QRect(combo->view()->viewport()->mapTo(panel, r.topLeft()), r.size());
            };
            // Each row is as tall as the bold font plus 20 px, chosen or not, so the height
            // doesn't depend on the selection.
            const QFontMetrics bold([&] { QFont f = font; f.setWeight(QFont::Bold); return f; }());
            for (int row = 0; row < combo->count(); ++row) {
                const QRect r = rowRect(row);
                QCOMPARE(r.height(), bold.height() + 20);
                QVERIFY(QRect(QPoint(0, 0), panel->size()).contains(r));
                // The row's own background, at its left end before the text.
                const QColor background = image.pixelColor(r.left() + 4, r.center().y());
                const bool chosen = row == combo->currentIndex();
                // Holds both ways: an unchosen row shows the plain surface, and the chosen one
                // must differ from it by more than 2 in at least one channel.
                QCOMPARE(closeTo(background, t.colors.surface), !chosen);
                const QRect text(r.left() + 12, r.top() + 4, bold.horizontalAdvance(QStringLiteral("Teacher")), r.height() - 8);
                const QColor ink = strongest(image, text, background);
                // 4.5 is the WCAG AA minimum for normal text. It is measured on the strongest
                // pixel, since glyph edges are blended with the background.
                QVERIFY2(contrast(ink, background) >= 4.5,
                         qPrintable(QStringLiteral("row %1: %2 on %3").arg(row).arg(ink.name(), background.name())));
                // The check mark at the right end, on the chosen row only.
                const QRect mark(r.right() - 12 - bold.height(), r.top() + 4, bold.height(), r.height() - 8);
                // The square at the right end must stand out on the chosen row and stay close to
                // the background on the others.
                QCOMPARE(contrast(strongest(image, mark, background), background) > 2, chosen);
            }
            combo->hidePopup();
            // Waits until the list is really gone before the next pass changes the mode and opens
            // it again.
            QTRY_VERIFY(!panel->isVisible());
        }
        // The light and dark surfaces must be more than 40 apart in some channel, which shows that
        // the list did change colour.
        QVERIFY(!closeTo(surfaces[0], surfaces[1], 40));

        // A narrow box opens its list as wide as its longest row, in bold, with the mark.
        combo->setFixedWidth(100);
        combo->showPopup();
        QWidget* panel = combo->view()->window();
        QTRY_VERIFY(panel->isVisible());
        QFont bold = font;
        bold.setWeight(QFont::Bold);
        const QFontMetricsF fm(bold);
        // Left margin 12, the text in bold, a gap of 8, a mark as wide as the font is high, and
        // right margin 12. Item 2 has the longest text.
        const double row = 12 + fm.horizontalAdvance(combo->itemText(2)) + 8 + fm.height() + 12;
        QVERIFY2(combo->view()->visualRect(combo->model()->index(2, 0)).width() >= row,
                 qPrintable(QString::number(panel->width())));
        combo->hidePopup();
    }

    // A list taller than the screen scrolls by an arrow strip at its end, on
    // the panel's surface with the arrow in the text colour.
    void aLongDropDownListScrollsOnItsSurface() {
        quorvin::test::TestScope scope;
        ThemeController::instance();
        ThemeCubit::instance().setDarkMode();
        const ThemeData& t = currentTheme();
        QWidget window;
        auto* combo = new QComboBox(&window);
        (new QVBoxLayout(&window))->addWidget(combo);
        // Enough rows to outgrow the screen, which is what makes Qt show its scroll strips.
        for (int i = 0; i < 80; ++i) combo->addItem(QStringLiteral("Class %1").arg(i + 1));
        window.resize(300, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        combo->showPopup();
        QWidget* panel = combo->view()->window();
        QTRY_VERIFY(panel->isVisible());
        QWidget* strip = nullptr;
        // Qt offers no public access to the strips, so they are found by the name of their private
        // class. Only a visible one counts, because a strip is hidden when there is nothing to
        // scroll to on its side.
        for (QWidget* w : panel->findChildren<QWidget*>())
            if (w->inherits("QComboBoxPrivateScroller") && w->isVisible()) strip = w;
        QVERIFY(strip);
        const QImage image = panel->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QRect r(strip->mapTo(panel, QPoint(0, 0)), strip->size());
        QVERIFY(closeTo(image.pixelColor(r.left() + 4, r.center().y()), t.colors.surface));
        // Looks only at a band about 16 px wide around the middle, where the arrow is. 3 is the
        // WCAG minimum for graphics, lower than the one for text.
        QVERIFY(contrast(strongest(image, r.adjusted(r.width() / 2 - 8, 0, -(r.width() / 2 - 8), 0), t.colors.surface),
                         t.colors.surface) >= 3);
        combo->hidePopup();
        ThemeCubit::instance().setLightMode();
    }
};

QUORVIN_TEST(TestThemeController)
#include "test_theme_controller.moc"
