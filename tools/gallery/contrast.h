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

// The WCAG contrast ratio of two opaque colours.
double contrastRatio(const QColor& a, const QColor& b);

// Renders `widget` once and returns every visible, non-blank run of text.
std::vector<TextSample> measureText(QWidget* widget);

}  // namespace gallery
