#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

#include <vector>

class QWidget;

// Measures the contrast of every text and icon a widget draws: the widget is
// rendered through a paint engine that passes everything on to an image and,
// for each run of text, compares its colour with what lies under it at that
// moment (before the glyphs go on).
namespace gallery {

struct TextSample {
    QString text;
    QString family;
    double pixelSize = 0;
    int weight = 400;
    QColor color;       // the text's colour as drawn, opacity included
    QColor background;  // the colour under it (the most common one)
    double ratio = 0;   // contrast of the two, 1..21
    QRectF rect;        // where, in the widget's pixels
    bool icon = false;

    // 3:1 for icons and large text (24 px, or 18.66 px bold), 4.5:1 otherwise.
    double required() const;
    bool passes() const { return ratio + 0.005 >= required(); }
};

// The themes the client can show, each measured at text scale 1.0 and 1.4.
struct Variant {
    const char* name;  // "light", "dark", "hc-light", "hc-dark"
    bool dark;
    bool highContrast;
};
const std::vector<Variant>& variants();
const std::vector<double>& textScales();
// Puts the live theme in `variant` at `scale` ("light-1.0", ...: the name it returns).
QString applyVariant(const Variant& variant, double scale);

// One line for a sample below its contrast: where, what, and by how much.
QString describeFault(const QString& where, const TextSample& sample);

// The WCAG contrast ratio of two opaque colours.
double contrastRatio(const QColor& a, const QColor& b);

// Renders `widget` once and returns every visible, non-blank run of text.
std::vector<TextSample> measureText(QWidget* widget);

}  // namespace gallery
