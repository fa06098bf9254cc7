#pragma once

#include "core/theme/theme_controller.h"
#include "core/theme/theme_data.h"
#include "core/ui/painters.h"
#include "core/ui/palette.h"
#include "core/ui/theme_values.h"

#include <QBrush>
#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

// The look shared by every piece of the dashboard kit: the brand colours,
// the one card look, the theme colours the kit reads and its text styles.
// Everything is read from the live theme when painting.
namespace dash {

// Brand and status colours of the workspace screens (named in the palette).
using palette::accent;
using palette::gradientStart;
inline constexpr const QColor& gradientEnd = palette::violet;
using palette::violet;
using palette::blue;
using palette::teal;
using palette::green;
using palette::amber;
using palette::red;
using palette::grey;

// `color` at `alpha` (0..1) times its own opacity.
QColor withAlpha(const QColor& color, double alpha);
using ui::mix;

// Theme colours the kit reads.
QColor surface(const ThemeData& t);
// The highest surface-container colour (the surface colour where the theme has none).
QColor highest(const ThemeData& t);
// On-surface-variant, or on-surface where the theme defines none.
QColor muted(const ThemeData& t);
QColor divider(const ThemeData& t);
QColor hint(const ThemeData& t);

// The same as live theme colours, for labels and icons.
ui::ThemeColor mutedColor();
// The accent as text and icons: the live theme's primary, made light enough
// to read on the dark theme's cards (and on the accent's own tint on them).
QColor accentText(const ThemeData& t);
ui::ThemeColor accentTextColor();
// `color` as text (ratio 4.5) or an icon (3) on a card tinted with `tint` of
// it: the colour itself where it reads, else the nearest that does.
ui::ThemeColor readableColor(const QColor& color, double tint = 0, double ratio = 4.5);
ui::ThemeColor hintColor();

// The kit's type scale: the sizes its texts are set in, in pixels before the
// text scale. A role names where a size is used; the weight is the caller's.
namespace type {
inline constexpr double micro = 9;           // the "BETA" pill
inline constexpr double tag = 9.5;           // tier pills
inline constexpr double overline = 10.5;     // small capitals ("LIVE", the planner's sections)
inline constexpr double caption = 11;        // table heads, stat badges, chips
inline constexpr double footnote = 11.5;     // timestamps, "Last active" lines
inline constexpr double secondary = 12;      // secondary lines, pills, counters in rows
inline constexpr double meta = 12.5;         // subtitles of rows and cards
inline constexpr double note = 13;           // row details, prices in lists
inline constexpr double body = 13.5;         // paragraphs, empty and failed states
inline constexpr double label = 14;          // row titles, buttons, names
inline constexpr double emphasis = 14.5;     // card and list titles
inline constexpr double lead = 15;           // titles of results and records
inline constexpr double itemTitle = 15.5;    // plan and lesson titles
inline constexpr double cardTitle = 16;      // card headings, figures in rows
inline constexpr double sectionTitle = 17;   // section and dialog headings
inline constexpr double panelTitle = 18;     // dialog and page-bar titles
inline constexpr double sheetTitle = 19;     // sheet titles
inline constexpr double dialogTitle = 20;    // large sheet and panel titles
inline constexpr double figure = 22;         // stat figures, the compact welcome title
inline constexpr double pageTitle = 24;      // page headers, banner headlines
inline constexpr double heroTitle = 28;      // the welcome banner's title
inline constexpr double heroFigure = 30;     // the earnings balance
inline constexpr double counter = 32;        // the streak's day count
inline constexpr double balance = 36;        // the wallet balance
inline constexpr double price = 38;          // a plan's price
}  // namespace type

// A text style of the kit: the theme's body style (its family, line height
// and spacing) at `size` (one of the type roles above) and `weight`, in the
// theme's on-surface colour unless told otherwise.
ui::ThemeTextStyle text(double size, int weight = 400, const ui::ThemeColor& color = ui::ThemeColor::onSurface());

// Repaints `widget` on every theme change and updates its geometry when the
// font or text scale changes (for widgets that paint their own look).
void followTheme(QWidget* widget);

// A rounded box: `fill`, and a hairline `border` drawn inside its edge. The
// kit's boxes go through here: a 1-pixel border is drawn with the cosmetic
// stroker, many times cheaper than a general stroke.
void paintBox(QPainter& p, const QRectF& rect, double radius, const QBrush& fill, const QColor& border = {});

// 100 × value rounded to the nearest whole number (halves away from zero),
// then "%": 0.75 gives "75%", 0.125 gives "13%".
QString percentText(double value);

}  // namespace dash

// The one card look of the application: the surface colour, a 1-pixel border
// in the divider colour at 60 %, corner radius 20 and one shadow of black at
// 3 %, 8 down, blur 20.
struct DashCardDecoration {
    QColor color;
    QColor borderColor;
    double borderWidth = 1;
    double radius = 20;
    ui::BoxShadow shadow;

    // Fill and border (the shadow is cast by castShadow, outside the box).
    void paint(QPainter& p, const QRectF& rect) const;
};

// Built from `theme` each time it is called.
DashCardDecoration dashCardDecoration(const ThemeData& theme = currentTheme());

// Gives `target` the card shadow, painted outside its rectangle without
// taking room in the layout; deleted with the target.
void castDashCardShadow(QWidget* target);
