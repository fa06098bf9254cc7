#include "core/theme/theme_style.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

ThemeStyle::ThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int ThemeStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_ScrollBarExtent: return 10;
    case PM_ScrollBarSliderMin: return 32;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect ThemeStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                 const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) return QProxyStyle::subControlRect(control, option, sub, widget);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const QRect r = bar->rect;
    const int length = horizontal ? r.width() : r.height();
    const int range = bar->maximum - bar->minimum;
    int thumb = length;
    if (range > 0) {
        thumb = int(qint64(bar->pageStep) * length / (qint64(range) + bar->pageStep));
        thumb = std::clamp(thumb, std::min(length, pixelMetric(PM_ScrollBarSliderMin, option, widget)), length);
    }
    const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - thumb,
                                              bar->upsideDown);
    auto span = [&](int from, int size) {
        return horizontal ? QRect(r.left() + from, r.top(), size, r.height())
                          : QRect(r.left(), r.top() + from, r.width(), size);
    };
    switch (sub) {
    case SC_ScrollBarAddLine:
    case SC_ScrollBarSubLine: return {};
    case SC_ScrollBarGroove: return r;
    case SC_ScrollBarSlider: return span(start, thumb);
    case SC_ScrollBarSubPage: return span(0, start);
    case SC_ScrollBarAddPage: return span(start + thumb, length - start - thumb);
    default: return QProxyStyle::subControlRect(control, option, sub, widget);
    }
}

void ThemeStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                    const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) return QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (bar->maximum <= bar->minimum) return;
    QRectF thumb = subControlRect(control, option, SC_ScrollBarSlider, widget);
    thumb.adjust(2, 2, -2, -2);
    const bool active = (bar->activeSubControls & SC_ScrollBarSlider) || (bar->state & State_Sunken);
    QColor c = bar->palette.color(QPalette::Mid);
    if (active) c = bar->palette.color(QPalette::Text);
    c.setAlphaF(float(c.alphaF() * (active ? 0.45 : 1.0)));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(c);
    const double radius = std::min(thumb.width(), thumb.height()) / 2;
    painter->drawRoundedRect(thumb, radius, radius);
    painter->restore();
}

QPalette paletteFor(const ThemeData& t) {
    const ColorScheme& c = t.colors;
    QPalette p;
    auto all = [&p](QPalette::ColorRole role, const QColor& color) { p.setColor(QPalette::All, role, color); };
    all(QPalette::Window, t.scaffoldBackground);
    all(QPalette::WindowText, c.onSurface);
    all(QPalette::Base, c.surface);
    all(QPalette::AlternateBase, c.surfaceContainerHighest);
    all(QPalette::Text, c.onSurface);
    all(QPalette::PlaceholderText, t.input.hint.color);
    all(QPalette::Button, c.surfaceContainerHighest);
    all(QPalette::ButtonText, c.onSurface);
    all(QPalette::BrightText, c.error);
    all(QPalette::Highlight, c.primary);
    all(QPalette::HighlightedText, c.onPrimary);
    all(QPalette::Link, c.primary);
    all(QPalette::LinkVisited, c.secondary);
    all(QPalette::ToolTipBase, t.snackBar.background);
    all(QPalette::ToolTipText, t.snackBar.foreground);
    all(QPalette::Light, c.surface);
    all(QPalette::Midlight, c.outlineVariant);
    all(QPalette::Mid, c.outline);
    all(QPalette::Dark, c.outline);
    all(QPalette::Shadow, c.shadow);
    // Disabled content at 38 % of its colour, as the design system does.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        QColor d = p.color(QPalette::Active, role);
        d.setAlphaF(d.alphaF() * 0.38);
        p.setColor(QPalette::Disabled, role, d);
    }
    return p;
}
