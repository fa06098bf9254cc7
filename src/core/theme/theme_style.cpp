#include "core/theme/theme_style.h"

#include <QStyleFactory>

ThemeStyle::ThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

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
