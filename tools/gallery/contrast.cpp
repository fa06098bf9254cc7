/*
 * Measures how well a widget's text stands out by rendering it through a paint device whose engine
 * replays the drawing on a private image. QWidget::render drives the engine: state changes reach
 * the inner painter first, then the shapes and text that depend on them, so the image holds what
 * has been painted so far. Each visible run of text in a solid colour is compared with that image
 * and appended to the vector owned by measureText. The theme is held in process-wide singletons,
 * so applyVariant has to run before measuring. Samples then judge themselves, and describeFault
 * words the result.
 */
#include "contrast.h"

#include "core/session/accessibility_cubit.h"
#include "core/theme/theme_cubit.h"

#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextItem>
#include <QWidget>

#include <cmath>

namespace gallery {

namespace {

// Undoes the sRGB encoding, so that channels can be added up as amounts of light: 0.5 becomes
// about 0.214. Values up to 0.04045 lie on the curve's straight part.
double channel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

// The weights add up to 1, so black gives 0 and white gives 1. Alpha plays no part.
double luminance(const QColor& c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Opacity comes in as `alpha`; the alpha inside `top` is ignored and the result is opaque. Black
// at 0.5 over white gives 0.5 in each channel.
QColor over(const QColor& top, double alpha, const QColor& below) {
    auto mixc = [alpha](double a, double b) { return a * alpha + b * (1 - alpha); };
    return QColor::fromRgbF(float(mixc(top.redF(), below.redF())), float(mixc(top.greenF(), below.greenF())),
                            float(mixc(top.blueF(), below.blueF())));
}

// Passes every call on to a painter on `image`; runs of text are measured first.
class MeasuringEngine : public QPaintEngine {
public:
    // AllFeatures keeps QPainter from emulating effects itself, so calls arrive as they were made.
    // Both pointers are borrowed and must outlive the engine.
    MeasuringEngine(QImage* image, std::vector<TextSample>* out) : QPaintEngine(AllFeatures), image_(image), out_(out) {}

    bool begin(QPaintDevice*) override { return painter_.begin(image_); }
    bool end() override { return painter_.end(); }
    Type type() const override { return User; }

    // Only the flagged parts have changed; the rest stays as set on the inner painter. The
    // transform goes first because clips are read in its coordinates, and the enabled flag last
    // because setting a clip switches clipping on.
    void updateState(const QPaintEngineState& s) override {
        const DirtyFlags f = s.state();
        if (f & DirtyTransform) painter_.setTransform(s.transform());
        if (f & DirtyPen) painter_.setPen(s.pen());
        if (f & DirtyBrush) painter_.setBrush(s.brush());
        if (f & DirtyBrushOrigin) painter_.setBrushOrigin(s.brushOrigin());
        if (f & DirtyFont) painter_.setFont(s.font());
        if (f & DirtyBackground) painter_.setBackground(s.backgroundBrush());
        if (f & DirtyBackgroundMode) painter_.setBackgroundMode(s.backgroundMode());
        if (f & DirtyHints) {
            // Each hint is set to on or off, so one that the widget has cleared is cleared here
            // too.
            for (QPainter::RenderHint h : {QPainter::Antialiasing, QPainter::TextAntialiasing,
                                           QPainter::SmoothPixmapTransform, QPainter::LosslessImageRendering})
                painter_.setRenderHint(h, s.renderHints().testFlag(h));
        }
        if (f & DirtyCompositionMode) painter_.setCompositionMode(s.compositionMode());
        if (f & DirtyOpacity) painter_.setOpacity(s.opacity());
        if (f & DirtyClipRegion) painter_.setClipRegion(s.clipRegion(), s.clipOperation());
        if (f & DirtyClipPath) painter_.setClipPath(s.clipPath(), s.clipOperation());
        if (f & DirtyClipEnabled) painter_.setClipping(s.isClipEnabled());
    }

    void drawRects(const QRect* r, int n) override { painter_.drawRects(r, n); }
    void drawRects(const QRectF* r, int n) override { painter_.drawRects(r, n); }
    void drawLines(const QLine* l, int n) override { painter_.drawLines(l, n); }
    void drawLines(const QLineF* l, int n) override { painter_.drawLines(l, n); }
    void drawEllipse(const QRectF& r) override { painter_.drawEllipse(r); }
    void drawEllipse(const QRect& r) override { painter_.drawEllipse(r); }
    void drawPath(const QPainterPath& path) override { painter_.drawPath(path); }
    void drawPoints(const QPointF* p, int n) override { painter_.drawPoints(p, n); }
    void drawPoints(const QPoint* p, int n) override { painter_.drawPoints(p, n); }
    // A polyline stays open and unfilled. The other modes draw a closed shape, with odd-even
    // filling where asked and winding for the rest.
    void drawPolygon(const QPointF* p, int n, PolygonDrawMode mode) override {
        if (mode == PolylineMode) painter_.drawPolyline(p, n);
        else painter_.drawPolygon(p, n, mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
    }
    void drawPolygon(const QPoint* p, int n, PolygonDrawMode mode) override {
        if (mode == PolylineMode) painter_.drawPolyline(p, n);
        else painter_.drawPolygon(p, n, mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
    }
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override { painter_.drawPixmap(r, pm, sr); }
    void drawTiledPixmap(const QRectF& r, const QPixmap& pm, const QPointF& s) override {
        painter_.drawTiledPixmap(r, pm, s);
    }
    void drawImage(const QRectF& r, const QImage& img, const QRectF& sr, Qt::ImageConversionFlags flags) override {
        painter_.drawImage(r, img, sr, flags);
    }

    void drawTextItem(const QPointF& p, const QTextItem& ti) override {
        // Must come before the drawing, or the glyphs' own pixels would be counted as background.
        measure(p, ti);
        painter_.drawTextItem(p, ti);
    }

private:
    void measure(const QPointF& p, const QTextItem& ti) {
        const QString text = ti.text();
        if (text.trimmed().isEmpty()) return;
        const QPen pen = painter_.pen();
        // A gradient or texture has no single colour to compare, so such text gives no sample.
        if (pen.style() == Qt::NoPen || pen.brush().style() != Qt::SolidPattern) return;
        // Pen alpha and painter opacity multiply: 0.5 and 0.5 leave 0.25.
        const double alpha = pen.color().alphaF() * painter_.opacity();
        if (alpha <= 0.01) return;

        // p is the start of the baseline, so the box begins one ascent above it. With p = (10,
        // 20), ascent 12, descent 4 and width 50, it is 50 by 16 at (10, 8) before the transform.
        QRectF rect = painter_.transform().mapRect(QRectF(p.x(), p.y() - ti.ascent(), ti.width(), ti.ascent() + ti.descent()));
        if (painter_.hasClipping())
            rect &= painter_.transform().map(painter_.clipPath()).boundingRect();
        rect &= QRectF(image_->rect());
        // Rounds outwards to whole pixels: edges at 10.4 and 20.2 cover pixels 10 to 20.
        const QRect px = rect.toAlignedRect() & image_->rect();
        // Text clipped away or off the image ends here. Past this point there is at least one
        // pixel, so a best bucket exists and its count is not zero.
        if (px.width() < 1 || px.height() < 1) return;

        // The most common colour under the text, in steps of 16 per channel,
        // as the mean of its pixels.
        struct Bucket { int count = 0; double r = 0, g = 0, b = 0; };
        QHash<QRgb, Bucket> buckets;
        for (int y = px.top(); y <= px.bottom(); ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image_->constScanLine(y));
            for (int x = px.left(); x <= px.right(); ++x) {
                const QColor c = QColor::fromRgba(line[x]);
                // Dropping the low four bits groups near shades: 243 and 250 both give 240. The
                // sums keep the exact values for the mean.
                Bucket& b = buckets[qRgb(c.red() & 0xF0, c.green() & 0xF0, c.blue() & 0xF0)];
                ++b.count;
                b.r += c.redF();
                b.g += c.greenF();
                b.b += c.blueF();
            }
        }
        const Bucket* best = nullptr;
        for (auto it = buckets.cbegin(); it != buckets.cend(); ++it)
            if (!best || it.value().count > best->count) best = &it.value();
        const QColor background = QColor::fromRgbF(float(best->r / best->count), float(best->g / best->count),
                                                   float(best->b / best->count));

        TextSample s;
        s.text = text;
        s.family = ti.font().family();
        // pixelSize() is -1 for a font set in points; those are converted at 96 dpi, so 12 pt
        // gives 16 px.
        s.pixelSize = ti.font().pixelSize() > 0 ? ti.font().pixelSize() : ti.font().pointSizeF() * 96.0 / 72.0;
        // The root of the determinant is the mean scale: doubling both axes gives 4, hence 2.
        // Rotation leaves the size alone.
        s.pixelSize *= std::sqrt(std::abs(painter_.transform().determinant()));
        s.weight = ti.font().weight();
        // Icon fonts are told apart by family name alone; this lowers the contrast they need.
        s.icon = s.family.contains(QLatin1String("Material"), Qt::CaseInsensitive);
        s.background = background;
        // The ratio needs opaque colours, so transparency is blended in first. Black at 0.5 on
        // white becomes mid grey, at about 3.98:1.
        s.color = over(pen.color(), alpha, background);
        s.ratio = contrastRatio(s.color, background);
        s.rect = rect;
        out_->push_back(s);
    }

    QImage* image_;
    std::vector<TextSample>* out_;
    QPainter painter_;
};

class MeasuringDevice : public QPaintDevice {
public:
    explicit MeasuringDevice(QSize size, std::vector<TextSample>* out)
        : image_(size, QImage::Format_ARGB32_Premultiplied), engine_(&image_, out) {
        // A new QImage holds uninitialised memory, which would otherwise be counted as background.
        image_.fill(Qt::transparent);
    }
    ~MeasuringDevice() override = default;
    QPaintEngine* paintEngine() const override { return const_cast<MeasuringEngine*>(&engine_); }

protected:
    // Passing on the image's own resolution keeps fonts the same size on both sides; a pixel ratio
    // of 1 keeps sample positions in widget pixels.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth: return image_.width();
        case PdmHeight: return image_.height();
        case PdmWidthMM: return image_.widthMM();
        case PdmHeightMM: return image_.heightMM();
        case PdmNumColors: return 0;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmPhysicalDpiX: return image_.logicalDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY: return image_.logicalDpiY();
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        return QPaintDevice::metric(m);
    }

private:
    // Declared before the engine, which takes its address and is destroyed first, while the image
    // still exists.
    QImage image_;
    MeasuringEngine engine_;
};

}  // namespace

double TextSample::required() const {
    // The 0.01 allows for rounding in scaled sizes. 14 pt is about 18.67 px: large at weight 700,
    // not at 600.
    const bool large = pixelSize >= 24 - 0.01 || (pixelSize >= 18.66 - 0.01 && weight >= 700);
    return icon || large ? 3.0 : 4.5;
}

const std::vector<Variant>& variants() {
    static const std::vector<Variant> list{
        {"light", false, false}, {"dark", true, false}, {"hc-light", false, true}, {"hc-dark", true, true}};
    return list;
}

const std::vector<double>& textScales() {
    static const std::vector<double> list{1.0, 1.4};
    return list;
}

QString applyVariant(const Variant& variant, double scale) {
    if (variant.dark) ThemeCubit::instance().setDarkMode();
    else ThemeCubit::instance().setLightMode();
    // Set for false as well, because the singleton keeps the value of the previous variant.
    AccessibilityCubit::instance().setHighContrast(variant.highContrast);
    AccessibilityCubit::instance().setTextScale(scale);
    return QStringLiteral("%1-%2").arg(QLatin1String(variant.name)).arg(scale, 0, 'f', 1);
}

QString describeFault(const QString& where, const TextSample& s) {
    return QStringLiteral("%1: \"%2\" %3 on %4: %5:1, needs %6:1 (%7 px, weight %8, at %9,%10)")
        .arg(where, s.text.left(40), s.color.name(), s.background.name())
        .arg(s.ratio, 0, 'f', 2)
        .arg(s.required(), 0, 'f', 1)
        .arg(s.pixelSize, 0, 'f', 1)
        .arg(s.weight)
        .arg(int(s.rect.x()))
        .arg(int(s.rect.y()));
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    // The larger goes on top, so argument order does not matter, and 0.05 keeps the divisor above
    // zero. Black and white give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<TextSample> measureText(QWidget* widget) {
    std::vector<TextSample> out;
    // Takes the widget's current size, so it must be laid out beforehand; with an empty size there
    // is no image to paint on and the list stays empty.
    MeasuringDevice device(widget->size(), &out);
    widget->render(&device);
    return out;
}

}  // namespace gallery
