/*
 * Styles stock widgets over Fusion, with its own look for combo box lists and scroll bars, and
 * builds a palette from a theme. When a combo box is polished, its list window is made translucent
 * while that still works; later the event filter paints the rounded panel, and the rows sized by
 * sizeFromContents are painted over it by drawControl. List colours come from currentTheme() at
 * paint time, scroll bar colours from the palette in the style option. Measuring and painting
 * share the row constants and rowFont, so a change to one side must reach the other.
 */
#include "core/theme/theme_style.h"

#include "core/theme/theme_controller.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace {

// The drop-down list's panel: its corner radius, and how far its rows sit
// inside its edge (clear of the rounded corners).
constexpr double kPanelRadius = 12;
// pixelMetric gives this out as the panel's frame width, and sizeFromContents adds it on both
// sides of the widest row.
constexpr int kPanelInset = 6;
constexpr double kRowRadius = 8;
constexpr int kRowPadding = 12;

// The window a combo box opens its list in.
bool isDropDownPanel(const QWidget* w) {
    // Qt's class for this window is private, so it is known by its shape: a top-level QFrame whose
    // parent is a combo box. A null widget gives false.
    return w && w->isWindow() && qobject_cast<const QFrame*>(w) && qobject_cast<const QComboBox*>(w->parentWidget());
}

// Rows of the list are painted for the combo box itself; its empty area for the list view.
bool inDropDown(const QWidget* w) {
    // A combo box passes this test even with its list closed, so drawControl still checks which
    // element is asked for.
    return qobject_cast<const QComboBox*>(w) || (w && qobject_cast<const QAbstractItemView*>(w) && isDropDownPanel(w->window()));
}

// The half pixel puts the outline's centre line on pixel centres, so a one-pixel stroke stays
// inside the rectangle: 100 wide runs from 0.5 to 99.5. The paint and the mask both use this path.
QPainterPath panelPath(const QRect& r) {
    QPainterPath path;
    path.addRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), kPanelRadius, kPanelRadius);
    return path;
}

void makeSeeThrough(QWidget* panel) {
    // Only before the window exists: its surface format is fixed when it is made.
    if (translucentWindowsShowThrough() && !panel->testAttribute(Qt::WA_WState_Created))
        panel->setAttribute(Qt::WA_TranslucentBackground);
}

QFont rowFont(const QStyleOptionMenuItem& item) {
    QFont f = item.font;
    if (item.checked) f.setWeight(QFont::Bold);
    return f;
}

// A row's width for `text` in `bold` (as the chosen row shows it, so no row
// is cut when the choice moves): padding, text, the check mark. Rounded up,
// as the row elides at any fraction of a pixel short.
int rowWidth(const QFont& bold, const QString& text) {
    const QFontMetricsF fm(bold);
    const double width = fm.size(Qt::TextSingleLine | Qt::TextShowMnemonic, text).width();
    // For a text 80.3 wide and a font 17 high: 12 + 81 + 1 + 8 + 17 + 12 = 131. paintDropDownRow
    // takes 12 and 37 off again, which leaves 82 for the text.
    return kRowPadding + int(std::ceil(width)) + 1 + 8 + int(std::ceil(fm.height())) + kRowPadding;
}

void paintDropDownRow(const QStyleOptionMenuItem& item, QPainter* p) {
    const ThemeData& t = currentTheme();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->fillRect(item.rect, t.colors.surface);
    if (item.menuItemType == QStyleOptionMenuItem::Separator) {
        p->fillRect(QRectF(item.rect.left() + 8, item.rect.center().y(), item.rect.width() - 16, 1), t.dividerColor);
        p->restore();
        return;
    }
    const bool enabled = item.state & QStyle::State_Enabled;
    // One pixel off the top and bottom keeps the highlights of neighbouring rows two pixels apart.
    const QRectF row = QRectF(item.rect).adjusted(0, 1, 0, -1);
    p->setPen(Qt::NoPen);
    auto layer = [&](QColor c, float alpha) {
        c.setAlphaF(alpha);
        p->setBrush(c);
        p->drawRoundedRect(row, kRowRadius, kRowRadius);
    };
    if (item.checked) layer(t.colors.primary, 0.10f);
    // Where the pointer or the arrow keys are.
    if (enabled && (item.state & QStyle::State_Selected)) layer(t.colors.onSurface, 0.08f);

    const QFont font = rowFont(item);
    const QFontMetricsF fm(font);
    const double mark = fm.height();
    // Room for the mark is kept on unchosen rows too, so the text's space stays the same when the
    // choice moves.
    const QRectF text = row.adjusted(kRowPadding, 0, -(kRowPadding + mark + 8), 0);
    QColor ink = t.colors.onSurface;
    if (!enabled) ink.setAlphaF(ink.alphaF() * 0.38f);
    p->setFont(font);
    p->setPen(ink);
    // The list doubles "&" in its texts, as menus do; it shows as one.
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    p->drawText(text, flags, fm.elidedText(item.text, Qt::ElideRight, text.width(), Qt::TextShowMnemonic));
    if (item.checked) {
        const QRectF box(row.right() - kRowPadding - mark, row.center().y() - mark / 2, mark, mark);
        QPainterPath tick;
        tick.moveTo(box.left() + box.width() * 0.2, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
        tick.lineTo(box.left() + box.width() * 0.8, box.top() + box.height() * 0.3);
        // An 18 pixel mark gets a 2 pixel line; under 13.5 the floor of 1.5 holds.
        QPen pen(t.colors.primary, std::max(1.5, mark / 9));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p->setPen(pen);
        p->setBrush(Qt::NoBrush);
        p->drawPath(tick);
    }
    p->restore();
}

// The arrow strip at an end of a list too long for the screen.
void paintDropDownScroller(const QStyleOption& option, QPainter* p) {
    const ThemeData& t = currentTheme();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->fillRect(option.rect, t.colors.surface);
    const QPointF c = QRectF(option.rect).center();
    // y grows downwards, so a positive dy puts the tip below its two ends and the arrow points
    // down.
    const double dy = (option.state & QStyle::State_DownArrow) ? 2.5 : -2.5;
    QPen pen(t.colors.onSurface, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p->setPen(pen);
    p->drawPolyline(QPolygonF({c + QPointF(-5, -dy), c + QPointF(0, dy), c + QPointF(5, -dy)}));
    p->restore();
}

}  // namespace

// Goes by the platform plugin's name alone, so an X11 session counts as no even when a compositor
// runs.
bool translucentWindowsShowThrough() { return QGuiApplication::platformName() != QLatin1String("xcb"); }

ThemeStyle::ThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void ThemeStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // view() makes Qt build the list's window object now if there is none yet. Its native
        // window comes later, so this is the time to make it translucent; waiting for the panel's
        // own polish can be too late.
        if (QWidget* panel = combo->view()->window(); isDropDownPanel(panel)) makeSeeThrough(panel);
    } else if (isDropDownPanel(widget)) {
        makeSeeThrough(widget);
        widget->installEventFilter(this);
    }
}

void ThemeStyle::unpolish(QWidget* widget) {
    if (isDropDownPanel(widget)) widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

bool ThemeStyle::eventFilter(QObject* watched, QEvent* event) {
    auto* panel = qobject_cast<QWidget*>(watched);
    if (panel && isDropDownPanel(panel)) {
        if (event->type() == QEvent::Paint) {
            // Under the rows; the panel's own paint adds nothing (drawPrimitive).
            const ThemeData& t = currentTheme();
            QPainter p(panel);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(t.colors.outline, 1));
            p.setBrush(t.colors.surface);
            p.drawPath(panelPath(panel->rect()));
        } else if (event->type() == QEvent::Resize && !translucentWindowsShowThrough()) {
            // The mask depends on the size, so each resize cuts it again. It works in whole
            // pixels, so these corners are stepped, not smooth.
            panel->setMask(QRegion(panelPath(panel->rect()).toFillPolygon().toPolygon()));
        }
    }
    return QProxyStyle::eventFilter(watched, event);
}

int ThemeStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* returnData) const {
    // A frame, so that the rows keep clear of the panel's edge (pixelMetric).
    if (hint == SH_ComboBox_PopupFrameStyle) return QFrame::StyledPanel | QFrame::Plain;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const {
    // The event filter has already painted the rounded panel; a frame drawn now would put Fusion's
    // square edge over it.
    if (isDropDownPanel(widget) && (element == PE_PanelMenu || element == PE_Frame || element == PE_FrameMenu)) return;
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ThemeStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    // The list's scroll arrows are painted without their widget; the painter's device is it.
    if (element == CE_MenuScroller && !widget) {
        // The cast gives null when the painter works on something else, such as a pixmap, and the
        // call then goes on to the base style.
        if (auto* strip = dynamic_cast<QWidget*>(painter->device()); strip && isDropDownPanel(strip->window())) {
            paintDropDownScroller(*option, painter);
            return;
        }
    }
    if (inDropDown(widget)) {
        if (element == CE_MenuEmptyArea) {
            painter->fillRect(option->rect, currentTheme().colors.surface);
            return;
        }
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option); item && element == CE_MenuItem) {
            paintDropDownRow(*item, painter);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QSize ThemeStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                   const QWidget* widget) const {
    // Rows are measured with the combo box as their widget too, so this one cast serves both its
    // own size and theirs; menu items of other widgets go to the base style.
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    if (type == CT_ComboBox && combo) {
        // The combo box opens its list at least this wide: as wide as its widest row.
        QSize hint = QProxyStyle::sizeFromContents(type, option, size, widget);
        QFont f = combo->font();
        f.setWeight(QFont::Bold);
        for (int i = 0; i < combo->count(); ++i) {
            // As the list shows it: "&" doubled, shown once.
            const QString text = combo->itemText(i).replace(QLatin1Char('&'), QLatin1String("&&"));
            // A widest row of 131 asks for 131 + 12 = 143, and Fusion's own width stands if it is
            // larger.
            hint.setWidth(std::max(hint.width(), rowWidth(f, text) + 2 * kPanelInset));
        }
        return hint;
    }
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (type != CT_MenuItem || !item || !combo) return QProxyStyle::sizeFromContents(type, option, size, widget);
    // One pixel of line with four clear above and below.
    if (item->menuItemType == QStyleOptionMenuItem::Separator) return {size.width(), 9};
    QStyleOptionMenuItem bold = *item;
    // Measured as if chosen, in bold, so a row's size does not change with the choice.
    bold.checked = true;
    const QFont font = rowFont(bold);
    return {rowWidth(font, item->text), QFontMetrics(font).height() + 20};
}

int ThemeStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_ScrollBarExtent: return 10;
    case PM_ScrollBarSliderMin: return 32;
    case PM_DefaultFrameWidth:
        if (isDropDownPanel(widget)) return kPanelInset;
        return QProxyStyle::pixelMetric(metric, option, widget);
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

// Splits the bar into page area, thumb and page area, end to end over its full length, with no
// room left for arrow buttons. Hit testing and painting both go by these rectangles.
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
        // The thumb's share is one page of the whole content: length 200, range 300 and page 100
        // give 100 × 200 / 400 = 50. The product is taken in 64 bits, as a long range could
        // overflow an int.
        thumb = int(qint64(bar->pageStep) * length / (qint64(range) + bar->pageStep));
        // The lower bound is cut to the bar's length because std::clamp needs its low end no
        // higher than its high end; a 20 pixel bar would otherwise ask for 32 to 20.
        thumb = std::clamp(thumb, std::min(length, pixelMetric(PM_ScrollBarSliderMin, option, widget)), length);
    }
    // The thumb starts somewhere in the length it leaves free: in the same example with a minimum
    // of 0, position 150 of 300 over 200 - 50 gives 75.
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
    // With nothing to scroll the thumb would fill the bar, so none is drawn.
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
    // The All group also covers Disabled, so these calls must come before the disabled colours
    // below or they would overwrite them.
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
