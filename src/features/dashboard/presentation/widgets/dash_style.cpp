#include "features/dashboard/presentation/widgets/dash_style.h"

#include "features/dashboard/presentation/widgets/dash_shadow.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

namespace dash {

QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QColor withAlpha(const QColor& color, double alpha) {
    QColor c = color;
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
    return ui::readableOn(t.colors.primary, mix(card, t.colors.primary, 0.13));
}
ui::ThemeColor readableColor(const QColor& color, double tint, double ratio) {
    return ui::ThemeColor::from([color, tint, ratio](const ThemeData& t) {
        // On a card or straight on the page; a little over the line, as
        // rows and tints sit a shade off either.
        const QColor card = t.card.color.isValid() ? t.card.color : surface(t);
        const QColor onCard = ui::readableOn(color, mix(card, color, tint), ratio + 0.15);
        return ui::readableOn(onCard, mix(t.scaffoldBackground, color, tint), ratio + 0.15);
    });
}
ui::ThemeColor accentTextColor() { return ui::ThemeColor::from([](const ThemeData& t) { return accentText(t); }); }
ui::ThemeColor hintColor() { return ui::ThemeColor::from([](const ThemeData& t) { return hint(t); }); }

ui::ThemeTextStyle text(double size, int weight, const ui::ThemeColor& color) {
    return ui::ThemeTextStyle(&TextTheme::bodyMedium).withSize(size).withWeight(weight).withColor(color);
}

void followTheme(QWidget* widget) {
    auto& theme = ThemeController::instance();
    QObject::connect(&theme, &ThemeController::changed, widget, qOverload<>(&QWidget::update));
    QObject::connect(&theme, &ThemeController::metricsChanged, widget, [widget] {
        widget->updateGeometry();
        widget->update();
    });
}

void paintBox(QPainter& p, const QRectF& rect, double radius, const QBrush& fill, const QColor& border) {
    if (rect.isEmpty()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    radius = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    p.drawRoundedRect(rect, radius, radius);
    if (border.isValid() && border.alpha() > 0) {
        QPen pen(border, 1);
        pen.setCosmetic(true);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
        const double r = std::max(0.0, radius - 0.5);
        p.drawRoundedRect(inner, r, r);
    }
    p.restore();
}

QString percentText(double value) {
    const double scaled = value * 100.0;
    if (!std::isfinite(scaled)) return QStringLiteral("0%");
    return QString::number(static_cast<long long>(std::llround(scaled))) + QLatin1Char('%');
}

}  // namespace dash

void DashCardDecoration::paint(QPainter& p, const QRectF& rect) const {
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
    const DashCardDecoration d = dashCardDecoration();
    castDashShadow(target, {d.shadow}, d.radius);
}
