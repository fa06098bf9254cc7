/*
 * Draws the logo from a gradient mark, an icon, a dot and up to two lines of text, with each
 * measure derived from the mark's side. The size hints and the part rectangles share textLayout()
 * and columnHeight(), so the room asked for matches what paintEvent() draws. The mark's shadow is
 * painted by a separate ShadowCaster, which must be hidden and shown together with the mark.
 * heroFlight() pairs two tagged logos, hides their marks and paints a copy in between through
 * paintMark().
 */
#include "core/widgets/quorvin_logo.h"

#include "core/theme/app_theme.h"
#include "core/theme/theme_controller.h"
#include "core/ui/accessible.h"
#include "core/ui/icons.h"
#include "core/ui/painters.h"
#include "core/ui/shadow_caster.h"
#include "core/ui/theme_values.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

const QString QuorvinLogo::name = QStringLiteral("Quorvin");
const QString QuorvinLogo::tagline = QStringLiteral("Global Curricula. Unlimited Learning.");
const QString QuorvinLogo::brandHeroTag = QStringLiteral("brand-hero");

namespace {

// The offset and blur repeat the shadowOffsetY and shadowBlur fractions of Geometry::forSize(), so
// change them together. A mark of 100 gets an offset of 18 and a blur of 40.
ui::BoxShadow markShadow(double size) {
    QColor c = palette::violet;
    c.setAlphaF(0.35f);
    return {c, QPointF(0, 0.18 * size), 0.4 * size, 0};
}

// The height of 1.0 is relied on by textLayout(), which takes the scaled font size as the line's
// height.
ui::ThemeTextStyle nameStyle(double size) {
    return ui::ThemeTextStyle(&TextTheme::bodyMedium)
        .withSize(0.56 * size).withWeight(800).withLetterSpacing(-0.5).withHeight(1.0)
        .withColor(ui::ThemeColor::onSurface());
}

ui::ThemeTextStyle taglineStyle(double size) {
    return ui::ThemeTextStyle(&TextTheme::bodyMedium)
        .withSize(0.235 * size).withWeight(500).withHeight(1.0)
        .withColor(ui::ThemeColor::secondaryText());
}

// Line height 1.0: the line is as tall as the font size, the baseline shared
// in proportion to ascent and descent.
void drawLine(QPainter& p, const QRectF& box, const QString& text, const QFont& font, const QColor& color) {
    const QFontMetricsF fm(font);
    const double a = fm.ascent(), d = fm.descent();
    p.setFont(font);
    p.setPen(color);
    // drawText() places the baseline, not the top. With a box 56 tall, an ascent of 45 and a
    // descent of 15, the baseline lies 56 * 45 / 60 = 42 below the box's top.
    p.drawText(QPointF(box.left(), box.top() + (a + d > 0 ? box.height() * a / (a + d) : a)), text);
}

// The search starts at the widget itself and climbs through its parents, so the property may sit
// on any ancestor.
bool onLightBackdrop(const QWidget* w) {
    for (; w; w = w->parentWidget())
        if (w->property(QuorvinLogo::lightBackdropProperty).toBool()) return true;
    return false;
}

// Built on first use and then kept, so the returned reference stays valid between paints.
const ThemeData& lightTheme() {
    static const ThemeData theme = QuorvinTheme::light();
    return theme;
}

}  // namespace

QuorvinLogo* QuorvinLogo::findHero(QWidget* page, const QString& tag) {
    if (!page) return nullptr;
    for (QuorvinLogo* logo : page->findChildren<QuorvinLogo*>())
        if (!logo->heroTag_.isEmpty() && (tag.isEmpty() || logo->heroTag_ == tag) && logo->isVisibleTo(page))
            return logo;
    return nullptr;
}

QuorvinLogo::Geometry QuorvinLogo::Geometry::forSize(double s) {
    // The values follow the field order of Geometry. A side of 50 gives a radius of 15, an icon of
    // 28 and a dot 6 wide.
    return {s, 0.3 * s, 0.56 * s, 0.12 * s, 0.22 * s, 0.2 * s, 0.18 * s, 0.4 * s,
            0.28 * s, 0.56 * s, 0.08 * s, 0.235 * s};
}

QuorvinLogo::QuorvinLogo(double size, bool showText, bool compact, const QString& heroTag, QWidget* parent)
    : QWidget(parent), size_(size), showText_(showText), compact_(compact), heroTag_(heroTag) {
    ui::setAccessibleRole(this, QAccessible::Graphic);
    setAccessibleName(name);
    if (showText && !compact) setAccessibleDescription(tagline);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Only a logo with a tagline may be made narrower than its hint, because the tagline is the
    // part that can be elided.
    setSizePolicy(showText && !compact ? QSizePolicy::Maximum : QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto& theme = ThemeController::instance();
    connect(&theme, &ThemeController::changed, this, qOverload<>(&QWidget::update));
    // New metrics can change the text's width and height, so the layout must ask for the size hint
    // again; a plain theme change only repaints.
    connect(&theme, &ThemeController::metricsChanged, this, [this] {
        updateGeometry();
        update();
    });
    ensureShadow();
}

// The QPointer is null if the caster was destroyed earlier, and deleting null does nothing.
QuorvinLogo::~QuorvinLogo() { delete shadow_.data(); }

QuorvinLogo::TextLayout QuorvinLogo::textLayout() const {
    TextLayout t;
    if (!showText_) return t;
    const double scale = currentTextScale();
    const TextStyle ns = nameStyle(size_).resolve();
    t.nameHeight = ns.size * scale;
    t.width = QFontMetricsF(ns.font(scale)).horizontalAdvance(name);
    if (!compact_) {
        const TextStyle ts = taglineStyle(size_).resolve();
        t.taglineHeight = ts.size * scale;
        t.width = std::max(t.width, QFontMetricsF(ts.font(scale)).horizontalAdvance(tagline));
    }
    return t;
}

namespace {
// The gap does not grow with the text scale. For a side of 100 at scale 1 the column is 56 + 8 +
// 23.5 = 87.5, less than the mark; at scale 1.5 it is 84 + 8 + 35.25 = 127.25 and sets the logo's
// height.
double columnHeight(const QuorvinLogo::Geometry& g, double nameH, double tagH, bool compact) {
    return compact ? nameH : nameH + g.textGap + tagH;
}
}  // namespace

QSize QuorvinLogo::sizeHint() const {
    const Geometry g = measures();
    if (!showText_) return {int(std::ceil(size_)), int(std::ceil(size_))};
    const TextLayout t = textLayout();
    const double h = std::max(size_, columnHeight(g, t.nameHeight, t.taglineHeight, compact_));
    return {int(std::ceil(size_ + g.gap + t.width)), int(std::ceil(h))};
}

QSize QuorvinLogo::minimumSizeHint() const {
    const QSize hint = sizeHint();
    if (!showText_ || compact_) return hint;
    const Geometry g = measures();
    const double nameW = QFontMetricsF(nameStyle(size_).resolve().font(currentTextScale())).horizontalAdvance(name);
    return {std::min(hint.width(), int(std::ceil(size_ + g.gap + nameW))), hint.height()};
}

QRectF QuorvinLogo::markRect() const {
    // Taking at least size_ keeps the mark's top at 0, not above it, when the widget is shorter
    // than the mark.
    const double h = std::max<double>(height(), size_);
    return {0, (h - size_) / 2, size_, size_};
}

QRectF QuorvinLogo::nameRect() const {
    if (!showText_) return {};
    const Geometry g = measures();
    const TextLayout t = textLayout();
    const double col = columnHeight(g, t.nameHeight, t.taglineHeight, compact_);
    const double nameW = QFontMetricsF(nameStyle(size_).resolve().font(currentTextScale())).horizontalAdvance(name);
    return {size_ + g.gap, (std::max<double>(height(), size_) - col) / 2, nameW, t.nameHeight};
}

// The width is that of the full tagline even when it runs past the widget; paintEvent() compares
// the two to decide on eliding.
QRectF QuorvinLogo::taglineRect() const {
    if (!showText_ || compact_) return {};
    const Geometry g = measures();
    const TextLayout t = textLayout();
    const QRectF n = nameRect();
    const double tagW = QFontMetricsF(taglineStyle(size_).resolve().font(currentTextScale())).horizontalAdvance(tagline);
    return {n.left(), n.bottom() + g.textGap, tagW, t.taglineHeight};
}

namespace {
// Leaves out the shadow, which paintMark() adds itself and the widget gets from its caster. In a
// mark of 100 the dot spans 68 to 80 across and 22 to 34 down.
void paintMarkBody(QPainter& p, const QRectF& r) {
    const QuorvinLogo::Geometry g = QuorvinLogo::Geometry::forSize(r.width());
    ui::paintRoundedRect(p, r, g.markRadius, ui::brandGradient(r, ui::topLeft, ui::bottomRight));
    ui::paintIcon(p, r, u"school_rounded", g.iconSize, Qt::white);
    const QRectF dot(r.right() - g.dotRightInset - g.dotDiameter, r.top() + g.dotTop, g.dotDiameter, g.dotDiameter);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette::logoGold);
    p.drawEllipse(dot);
    p.restore();
}
}  // namespace

void QuorvinLogo::paintMark(QPainter& p, const QRectF& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    ui::paintShadow(p, r, 0.3 * r.width(), markShadow(r.width()));
    paintMarkBody(p, r);
    p.restore();
}

void QuorvinLogo::setMarkHidden(bool hidden) {
    markHidden_ = hidden;
    // The caster may not exist yet; markHidden_ remembers the state and ensureShadow() applies it
    // on creation.
    if (shadow_) shadow_->setSuppressed(hidden);
    update();
}

void QuorvinLogo::ensureShadow() {
    // The mark's shadow falls outside the logo's box, as it takes no room.
    if (shadow_ || !parentWidget()) return;
    shadow_ = new ui::ShadowCaster(this, {markShadow(size_)}, measures().markRadius);
    // A callback rather than a fixed rectangle, because markRect() moves with the widget's height.
    shadow_->setShape([this] { return markRect(); });
    shadow_->setSuppressed(markHidden_);
}

void QuorvinLogo::changeEvent(QEvent* e) {
    // A logo built without a parent gets its caster here, once it is placed in one.
    if (e->type() == QEvent::ParentChange) ensureShadow();
    QWidget::changeEvent(e);
}

void QuorvinLogo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The mark's shadow comes from the caster beside this widget.
    if (!markHidden_) paintMarkBody(p, markRect());
    if (!showText_) return;
    const double scale = currentTextScale();
    // Only the dark theme needs the swap, as the light theme's own colours already suit a light
    // backdrop.
    const bool light = currentTheme().isDark() && onLightBackdrop(this);
    const TextStyle ns = nameStyle(size_).resolve();
    drawLine(p, nameRect(), name, ns.font(scale),
             light ? ui::ThemeColor::onSurface().resolve(lightTheme()) : ns.color);
    if (!compact_) {
        const TextStyle ts = taglineStyle(size_).resolve();
        // Where the logo is given less than its width, the tagline ends in an ellipsis.
        QRectF box = taglineRect();
        const QFont font = ts.font(scale);
        // The half pixel of tolerance keeps rounding from eliding a tagline that fits. The
        // available width is held at 0 when the widget ends before the text begins.
        const QString shown = box.right() <= width() + 0.5
                                  ? tagline
                                  : QFontMetricsF(font).elidedText(tagline, Qt::ElideRight, std::max(0.0, width() - box.left()));
        drawLine(p, box, shown, font, light ? ui::ThemeColor::secondaryText().resolve(lightTheme()) : ts.color);
    }
}

std::optional<HeroFlight> QuorvinLogo::heroFlight(QWidget* navigator, QWidget* from, QWidget* to) {
    // The first tagged logo shown on the page being left decides the tag to look for on the other
    // page.
    QuorvinLogo* a = findHero(from, QString());
    if (!a) return std::nullopt;
    QuorvinLogo* b = findHero(to, a->heroTag_);
    if (!b || !navigator) return std::nullopt;
    // Either logo may be destroyed while the flight still holds setHidden, so the callback checks
    // guarded pointers.
    QPointer<QuorvinLogo> pa(a), pb(b);
    HeroFlight flight;
    // Both rectangles are in the navigator's coordinates, and mapTo() requires the navigator to be
    // an ancestor of both logos.
    flight.from = QRectF(a->mapTo(navigator, a->markRect().topLeft()), a->markRect().size());
    flight.to = QRectF(b->mapTo(navigator, b->markRect().topLeft()), b->markRect().size());
    flight.paint = [](QPainter& p, const QRectF& r) { paintMark(p, r); };
    flight.setHidden = [pa, pb](bool hidden) {
        if (pa) pa->setMarkHidden(hidden);
        if (pb) pb->setMarkHidden(hidden);
    };
    return flight;
}
