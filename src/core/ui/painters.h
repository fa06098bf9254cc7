#pragma once

#include "core/theme/theme_data.h"
#include "core/ui/palette.h"

#include <QColor>
#include <QFont>
#include <QBrush>
#include <QLinearGradient>
#include <QMarginsF>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <vector>

class QPainter;
class QWidget;
class QVariantAnimation;

// The one painter library: every widget of the client draws its gradients,
// shadows, cards, pills, ripples and focus rings through these, so they look
// the same everywhere and shadows are blurred once per shape, not per frame.
namespace ui {

// `a` blended toward `b` by `t` (0..1), alpha included.
QColor mix(const QColor& a, const QColor& b, double t);

// A point of a rectangle given like a layout alignment: (-1, -1) is the top
// left corner, (0, 0) the centre, (1, 1) the bottom right corner.
QPointF alignedPoint(const QRectF& rect, QPointF alignment);

// A linear gradient across `rect` from `begin` to `end` (alignments as above).
QLinearGradient linearGradient(const QRectF& rect, const QColor& from, const QColor& to,
                               QPointF begin = {-1, 0}, QPointF end = {1, 0});
inline constexpr QPointF leftEdge{-1, 0}, rightEdge{1, 0}, topEdge{0, -1}, bottomEdge{0, 1};
inline constexpr QPointF topLeft{-1, -1}, bottomRight{1, 1};
// The brand gradient, left to right unless told otherwise.
QLinearGradient brandGradient(const QRectF& rect, QPointF begin = leftEdge, QPointF end = rightEdge);

// A box shadow as layout toolkits describe it: colour, offset, blur radius
// (the Gaussian sigma is 0.57735 × blur + 0.5) and spread.
struct BoxShadow {
    QColor color;
    QPointF offset;
    double blur = 0;
    double spread = 0;
    bool operator==(const BoxShadow&) const = default;
};

// Paints the shadow of a rounded rectangle (radius 0: square corners; a
// radius of half the short side: a pill or a circle). The blurred image is
// cached by size, radius, blur, spread, colour and device pixel ratio.
void paintShadow(QPainter& p, const QRectF& rect, double radius, const BoxShadow& shadow);
void paintShadows(QPainter& p, const QRectF& rect, double radius, const std::vector<BoxShadow>& shadows);
// How far a shadow reaches beyond its rectangle on each side, to size a
// widget that paints one.
QMarginsF shadowExtent(const BoxShadow& shadow);
// Number of blurred images held now (tests and benchmarks).
int shadowCacheSize();
void clearShadowCache();

// Paints what `paint` draws within `area` (painter coordinates) from an
// image kept under `key` with the area's size and the device pixel ratio:
// a shape many widgets draw alike (a gradient under a clip path, say) costs
// one copy after the first. `key` must name everything the drawing depends
// on. A painter that scales, rotates or composes otherwise draws directly.
void paintCached(QPainter& p, const QRect& area, const QString& key, const std::function<void(QPainter&)>& paint);

// drawImage(target, image, source) unfiltered, for a `source` that looks
// the same all along each side on which `target` is longer (an edge strip,
// one colour): where the painter moves by whole device pixels it is copied
// unscaled as often as it fits, else stretched. Qt's raster engine hands a
// stretched image or a translucent fill of more than about a hundred lines
// to its thread pool and waits for it; copies of the same size go straight.
void paintStretched(QPainter& p, const QRectF& target, const QImage& image, const QRectF& source);
// fillRect with a colour by the same way: opaque colours are filled, others copied.
void fillPlain(QPainter& p, const QRectF& target, const QColor& color);

// Where `v` falls within its pixel, kept to 1/4096: finer steps do not show
// (a key for a shape drawn once per place within a pixel).
double placeInPixel(double v);

// A filled rounded rectangle with an optional border drawn inside its edge.
// A small one with a plain fill is drawn once and copied after (as paintCached).
void paintRoundedRect(QPainter& p, const QRectF& rect, double radius, const QBrush& fill,
                      const QColor& border = {}, double borderWidth = 0);
// A card in the theme's card style (colour, radius, hairline border).
void paintCard(QPainter& p, const QRectF& rect, const ThemeData& theme);
// A pill: a rounded rectangle whose radius is half its height.
void paintPill(QPainter& p, const QRectF& rect, const QBrush& fill, const QColor& border = {},
               double borderWidth = 1);
QPainterPath roundedPath(const QRectF& rect, double radius);

// The keyboard focus ring around `rect` (drawn 2 px outside it, so leave room).
void paintFocusRing(QPainter& p, const QRectF& rect, double radius, const QColor& color);
// The ring colour for the theme: primary, or the high-contrast text colour.
QColor focusRingColor(const ThemeData& theme);

// `font` made smaller, only where needed, until `text` is at most `maxWidth`
// wide (initials in a disc, a count in a badge, which grow with the text
// scale but stay inside their shape).
QFont fittedFont(QFont font, const QString& text, double maxWidth);

// Touch feedback: a circle that grows from the press point over the shape and
// fades out after release. The host widget is repainted on every frame; it
// calls paint() inside its paintEvent.
class Ripple : public QObject {
    Q_OBJECT
public:
    explicit Ripple(QWidget* host);
    ~Ripple() override;

    // Starts a splash at `center`; it grows until it covers `bounds`.
    void press(QPointF center, const QRectF& bounds);
    // Lets the current splash finish growing and fade out.
    void release();
    // Press and release at once (a keyboard activation).
    void splash(QPointF center, const QRectF& bounds);
    // Drops every splash without animation.
    void cancel();

    // Splashes shown now, fading ones included.
    bool isActive() const { return !splashes_.empty(); }
    int splashCount() const { return int(splashes_.size()); }

    void paint(QPainter& p, const QPainterPath& clip, const QColor& color) const;

    static constexpr int growMs = 280;
    static constexpr int fadeMs = 220;

private:
    struct Splash {
        QPointF center;
        double maxRadius = 0;
        qint64 startedMs = 0;
        qint64 releasedMs = -1;
    };
    void tick();
    qint64 nowMs() const;

    QWidget* host_;
    QVariantAnimation* clock_;
    std::vector<Splash> splashes_;
};

}  // namespace ui
