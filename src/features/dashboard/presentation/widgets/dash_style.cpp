/*
 * Supplies the kit's colours, text style, box painting and card look. The colour getters read a
 * theme and fall back to another colour where the theme leaves one invalid; the ThemeColor
 * versions wrap such getters so that they can be resolved against a later theme. Large plain boxes
 * are assembled from a small cached image, and other boxes go straight to the shape painter, which
 * also draws the cached image, so both paths share one drawing routine. The card decoration is
 * built from these colours and painted by the same box code.
 */
#include "features/dashboard/presentation/widgets/dash_style.h"

#include "core/ui/shadow_caster.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace dash {

QColor withAlpha(const QColor& color, double alpha) {
    QColor c = color;
    // The colour's own opacity is kept as a factor: a colour at 0.5 asked for at 0.6 comes out at
    // 0.3.
    c.setAlphaF(float(color.alphaF() * alpha));
    return c;
}

QColor surface(const ThemeData& t) { return t.colors.surface.isValid() ? t.colors.surface : QColor(Qt::white); }

QColor highest(const ThemeData& t) {
    return t.colors.surfaceContainerHighest.isValid() ? t.colors.surfaceContainerHighest : surface(t);
}

QColor muted(const ThemeData& t) { return t.secondaryText(); }

QColor divider(const ThemeData& t) { return t.dividerColor.isValid() ? t.dividerColor : t.divider.color; }

QColor hint(const ThemeData& t) {
    return t.input.hint.color.isValid() ? t.input.hint.color : withAlpha(muted(t), 0.6);
}

ui::ThemeColor mutedColor() { return ui::ThemeColor::from([](const ThemeData& t) { return muted(t); }); }
QColor accentText(const ThemeData& t) {
    const QColor card = t.card.color.isValid() ? t.card.color : surface(t);
    // The background tested is the card with 13 % of the primary mixed in, the case of accent text
    // on its own tint.
    return ui::readableOn(t.colors.primary, mix(card, t.colors.primary, 0.13));
}
ui::ThemeColor readableColor(const QColor& color, double tint, double ratio) {
    return ui::ThemeColor::from([color, tint, ratio](const ThemeData& t) {
        // On a card or straight on the page; a little over the line, as
        // rows and tints sit a shade off either.
        const QColor card = t.card.color.isValid() ? t.card.color : surface(t);
        // The result for the card is the starting colour for the page, so a colour that reads on
        // both passes through both steps. With the default ratio of 4.5 each step asks for 4.65.
        const QColor onCard = ui::readableOn(color, mix(card, color, tint), ratio + 0.15);
        return ui::readableOn(onCard, mix(t.scaffoldBackground, color, tint), ratio + 0.15);
    });
}
ui::ThemeColor accentTextColor() { return ui::ThemeColor::from([](const ThemeData& t) { return accentText(t); }); }
ui::ThemeColor hintColor() { return ui::ThemeColor::from([](const ThemeData& t) { return hint(t); }); }

ui::ThemeTextStyle text(double size, int weight, const ui::ThemeColor& color) {
    return ui::ThemeTextStyle(&TextTheme::bodyMedium).withSize(size).withWeight(weight).withColor(color);
}

// The widget is the context of both connections, so Qt drops them when it is destroyed and the
// lambda can't run on a dead widget.
void followTheme(QWidget* widget) {
    auto& theme = ThemeController::instance();
    QObject::connect(&theme, &ThemeController::changed, widget, qOverload<>(&QWidget::update));
    QObject::connect(&theme, &ThemeController::metricsChanged, widget, [widget] {
        // A new font or text scale can change the size the widget asks for, so its layout has to
        // be told as well as its pixels redrawn.
        widget->updateGeometry();
        widget->update();
    });
}

namespace {

void paintBoxShape(QPainter& p, const QRectF& rect, double radius, const QBrush& fill, const QColor& border) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(rect, radius, radius);
    if (border.isValid() && border.alpha() > 0) {
        QPen pen(border, 1);
        pen.setCosmetic(true);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // A 1-pixel stroke reaches half a pixel to either side of its path. Moving the path in by
        // 0.5 keeps the border inside the fill's edge, and the radius shrinks by the same amount
        // to stay concentric: 20 becomes 19.5.
        const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
        const double r = std::max(0.0, radius - 0.5);
        p.drawRoundedRect(inner, r, r);
    }
    p.restore();
}

// A box drawn once small: its corners, one column and one row of each edge
// and one pixel of the middle, for the box's radius, colours and position
// within a device pixel. Large boxes are put together from it, so a card's
// paint costs a few image copies instead of an antialiased fill and stroke
// of its whole outline.
struct BoxPatches {
    QImage image;
    int left = 0, top = 0, right = 0, bottom = 0;  // corner extents in pixels
};

// Entries are charged by their image bytes, so the limit is 4 MiB of pixels and not a number of
// boxes.
QCache<QString, BoxPatches>& boxCache() {
    static QCache<QString, BoxPatches> cache(4 * 1024 * 1024);  // bytes
    return cache;
}

const BoxPatches* boxPatches(double radius, const QBrush& fill, const QColor& border, double fx, double fy, double fr,
                             double fb) {
    // Everything that changes the drawn pixels has to be in the key, or one box would be given
    // another's corners. Width and height are left out on purpose: the patches don't depend on
    // them.
    const QString key = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                            .arg(radius, 0, 'f', 3)
                            .arg(fill.style() == Qt::NoBrush ? 0u : fill.color().rgba(), 0, 16)
                            .arg(int(fill.style()))
                            .arg(border.isValid() ? border.rgba() : 0u, 0, 16)
                            .arg(fx).arg(fy).arg(fr).arg(fb);
    if (const BoxPatches* hit = boxCache().object(key)) return hit;
    auto* made = new BoxPatches;
    // A corner takes its radius and the part of a pixel before the box, rounded up, plus one pixel
    // of margin: a radius of 20 starting at 0.25 gives 22. Past that the edge is straight and can
    // be stretched.
    made->left = int(std::ceil(fx + radius)) + 1;
    made->top = int(std::ceil(fy + radius)) + 1;
    made->right = int(std::ceil(fr + radius)) + 1;
    made->bottom = int(std::ceil(fb + radius)) + 1;
    const int w = made->left + made->right + 1, h = made->top + made->bottom + 1;
    made->image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    made->image.fill(Qt::transparent);
    {
        QPainter ip(&made->image);
        // The shape starts fx and fy inside the image and stops fr and fb short of its far sides,
        // so its edges are antialiased as they would be at the real position.
        paintBoxShape(ip, QRectF(fx, fy, w - fx - fr, h - fy - fb), radius, fill, border);
    }
    // The cost is read before the insert, as the cache owns the entry from then on and deletes it
    // at once if it is larger than the whole cache. The caller gets null in that case and draws
    // the shape directly. A returned pointer is good until a later insert evicts the entry.
    const qsizetype cost = made->image.sizeInBytes();
    if (!boxCache().insert(key, made, cost)) return nullptr;
    return boxCache().object(key);
}

}  // namespace

void paintBox(QPainter& p, const QRectF& rect, double radius, const QBrush& fill, const QColor& border) {
    if (rect.isEmpty()) return;
    // Opposite corners can't overlap: a box 100 × 30 with a radius of 20 is drawn with 15.
    radius = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    const QTransform& device = p.deviceTransform();
    const bool plain = fill.style() == Qt::SolidPattern || fill.style() == Qt::NoBrush;
    // Small boxes, gradients and scaled or rotated painters take the shape itself.
    if (!plain || device.type() > QTransform::TxTranslate || p.compositionMode() != QPainter::CompositionMode_SourceOver ||
        rect.width() * rect.height() < 1024) {
        paintBoxShape(p, rect, radius, fill, border);
        return;
    }
    const QPointF at = device.map(rect.topLeft());
    const double fx = ui::placeInPixel(at.x()), fy = ui::placeInPixel(at.y());
    // The far sides are negated to measure the gap up to the next pixel border. A box from 10.25
    // to 110.25 has 0.25 before it and 0.75 after it, so it touches 101 pixels.
    const double fr = ui::placeInPixel(-(at.x() + rect.width())), fb = ui::placeInPixel(-(at.y() + rect.height()));
    // Whole device pixels the box touches.
    const int w = int(std::lround(fx + rect.width() + fr)), h = int(std::lround(fy + rect.height() + fb));
    const BoxPatches* box = boxPatches(radius, fill, border, fx, fy, fr, fb);
    // The corners and at least one pixel between them must fit; a narrower or lower box would need
    // overlapping patches, which would blend twice.
    if (!box || w < box->left + box->right + 1 || h < box->top + box->bottom + 1) {
        paintBoxShape(p, rect, radius, fill, border);
        return;
    }
    const QImage& img = box->image;
    // Stepping back by the fraction puts the patches on whole device pixels, so the copies line up
    // with the image's own pixels.
    const double x = rect.left() - fx, y = rect.top() - fy;
    const int l = box->left, t = box->top, r = box->right, b = box->bottom;
    const int mw = w - l - r, mh = h - t - b;
    // Edge strips are one pixel stretched: copied, never filtered.
    ui::paintStretched(p, QRectF(x, y, l, t), img, QRect(0, 0, l, t));
    ui::paintStretched(p, QRectF(x + l, y, mw, t), img, QRect(l, 0, 1, t));
    ui::paintStretched(p, QRectF(x + w - r, y, r, t), img, QRect(l + 1, 0, r, t));
    ui::paintStretched(p, QRectF(x, y + t, l, mh), img, QRect(0, t, l, 1));
    ui::paintStretched(p, QRectF(x + w - r, y + t, r, mh), img, QRect(l + 1, t, r, 1));
    ui::paintStretched(p, QRectF(x, y + h - b, l, b), img, QRect(0, t + 1, l, b));
    ui::paintStretched(p, QRectF(x + l, y + h - b, mw, b), img, QRect(l, t + 1, 1, b));
    ui::paintStretched(p, QRectF(x + w - r, y + h - b, r, b), img, QRect(l + 1, t + 1, r, b));
    const QRectF middle(x + l, y + t, mw, mh);
    // An opaque middle is a plain fill. A translucent one is stretched from the image's middle
    // pixel so that it matches the edge strips, and an empty or fully transparent one is left out.
    if (fill.style() == Qt::SolidPattern && fill.color().alpha() == 255) p.fillRect(middle, fill.color());
    else if (fill.style() == Qt::SolidPattern && fill.color().alpha() > 0) ui::paintStretched(p, middle, img, QRect(l, t, 1, 1));
}

QString percentText(double value) {
    const double scaled = value * 100.0;
    // NaN and infinities have no whole-number value to round to, so they are shown as "0%".
    if (!std::isfinite(scaled)) return QStringLiteral("0%");
    return QString::number(static_cast<long long>(std::llround(scaled))) + QLatin1Char('%');
}

}  // namespace dash

void DashCardDecoration::paint(QPainter& p, const QRectF& rect) const {
    // paintBox draws a border of one fixed width, so any other width goes to the general painter.
    if (borderWidth == 1) dash::paintBox(p, rect, radius, color, borderColor);
    else ui::paintRoundedRect(p, rect, radius, color, borderColor, borderWidth);
}

DashCardDecoration dashCardDecoration(const ThemeData& theme) {
    DashCardDecoration d;
    d.color = dash::surface(theme);
    d.borderColor = dash::withAlpha(dash::divider(theme), 0.6);
    d.borderWidth = 1;
    d.radius = 20;
    d.shadow = ui::BoxShadow{dash::withAlpha(Qt::black, 0.03), QPointF(0, 8), 20, 0};
    return d;
}

void castDashCardShadow(QWidget* target) {
    // The shadow's colour, offset and blur and the radius are constants of the decoration, so a
    // later theme change leaves the cast shadow correct.
    const DashCardDecoration d = dashCardDecoration();
    ui::castShadow(target, {d.shadow}, d.radius);
}
