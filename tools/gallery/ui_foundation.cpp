// The UI layer's own widgets: logo, labels, icons, controls, painters and overlays.
#include "gallery.h"

#include "core/theme/theme_controller.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/overlay_host.h"
#include "core/ui/painters.h"
#include "core/ui/tappable.h"
#include "core/ui/theme_values.h"
#include "core/widgets/quorvin_logo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

using ui::Label;
using ui::ThemeColor;
using ui::ThemeTextStyle;

// A plain control to show what the tappable base adds: hover, ripple, focus ring.
class SampleButton : public ui::Tappable {
public:
    // No tap action is set here. controls() and dialogBody() add one with setOnTap() where they
    // want it, so a button left as built shows the state without an action.
    explicit SampleButton(const QString& text) {
        setCornerRadius(12);
        setMinimumSize(150, 44);
        auto* box = new QHBoxLayout(this);
        box->setContentsMargins(16, 10, 16, 10);
        auto* icon = new ui::Icon(QStringLiteral("bolt_rounded"), 20, ThemeColor::primary(), this);
        box->addWidget(icon);
        box->addWidget(new Label(text, ThemeTextStyle(&TextTheme::labelLarge), this), 1);
    }

protected:
    void paintContent(QPainter& p) override {
        const ThemeData& t = currentTheme();
        // The rectangle is drawn 1 px in from each edge so that the 1 px outline stays inside the
        // widget: at the minimum size of 150 x 44 the box is 148 x 42. The radius of 12 repeats
        // the one given to setCornerRadius(); change both together.
        ui::paintRoundedRect(p, QRectF(rect()).adjusted(1, 1, -1, -1), 12, t.colors.surface, t.colors.outline, 1);
    }
};

// Stacks the children top to bottom in list order. The layout makes them children of the new
// widget, so they are deleted with it; the widget itself has no parent until the caller places it.
QWidget* column(std::initializer_list<QWidget*> children, int spacing = 12) {
    auto* w = new QWidget;
    auto* box = new QVBoxLayout(w);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(spacing);
    for (QWidget* c : children) box->addWidget(c);
    return w;
}

// The label is made without a parent, so the result must go into a layout, as column() and
// iconGrid() do, or nobody will delete it.
Label* label(const QString& text, const ThemeTextStyle& style = {}, Label::Overflow overflow = Label::Overflow::Wrap,
             int maxLines = 0) {
    auto* l = new Label(text, style);
    l->setOverflow(overflow);
    l->setMaxLines(maxLines);
    return l;
}

// The entry is registered at a fixed width of 420, because ellipsis, shrinking and wrapping only
// show when a text has less room than it asks for.
QWidget* labels() {
    const ThemeTextStyle muted = ThemeTextStyle(&TextTheme::bodyMedium).withColor(ThemeColor::secondaryText());
    return column({
        label(QStringLiteral("Plain text, always"), ThemeTextStyle(&TextTheme::titleLarge)),
        label(QStringLiteral("<b>x</b> & Pages & Content — shown as typed"), ThemeTextStyle(&TextTheme::bodyLarge)),
        label(QStringLiteral("Ellipsis: Search students, classes, lessons, resources and more"), muted,
              Label::Overflow::Ellipsis),
        label(QStringLiteral("Shrink to fit: Search students, classes, lessons, resources"),
              ThemeTextStyle(&TextTheme::bodyLarge), Label::Overflow::ShrinkToFit),
        label(QStringLiteral("Wrap in at most two lines: You'll be signed out of your Quorvin account on this device. "
                             "You can sign back in anytime, on any device."),
              muted, Label::Overflow::Wrap, 2),
        label(QStringLiteral("labelSmall · bodySmall · labelLarge"), ThemeTextStyle(&TextTheme::labelSmall)),
    });
}

// The cells come from ui::iconIdentifiers(), so an icon added to that list turns up here without a
// change to the grid.
QWidget* iconGrid() {
    auto* w = new QWidget;
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    int i = 0;
    for (const QString& id : ui::iconIdentifiers()) {
        auto* cell = new QWidget(w);
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new ui::Icon(id, 22, ThemeColor::onSurface(), cell));
        row->addWidget(label(id, ThemeTextStyle(&TextTheme::bodySmall), Label::Overflow::Ellipsis), 1);
        // Fills rows of five from the left: i = 7 lands in row 1, column 2. Both fives must stay
        // the same, or cells would overlap or leave gaps.
        grid->addWidget(cell, i / 5, i % 5);
        ++i;
    }
    return w;
}

QWidget* controls() {
    auto* live = new SampleButton(QStringLiteral("Does nothing"));
    live->setOnTap(ui::Tappable::doNothing);
    auto* inert = new SampleButton(QStringLiteral("No action"));
    auto* focused = new SampleButton(QStringLiteral("Keyboard focus"));
    // showControlStates() finds this button and the pressed one by object name. If a name changes
    // in one place only, findChild() returns null and that state is silently left out of the
    // picture.
    focused->setObjectName(QStringLiteral("focused"));
    focused->setOnTap(ui::Tappable::doNothing);
    auto* pressed = new SampleButton(QStringLiteral("Pressed"));
    pressed->setObjectName(QStringLiteral("pressed"));
    pressed->setOnTap(ui::Tappable::doNothing);
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(12);
    for (QWidget* b : {static_cast<QWidget*>(live), static_cast<QWidget*>(inert), static_cast<QWidget*>(focused),
                       static_cast<QWidget*>(pressed)})
        row->addWidget(b);
    return w;
}

// Runs once the window is on screen, since keyboard focus only takes effect in an active window;
// that is why the window is activated first. The tab reason marks the focus as coming from the
// keyboard rather than from a click. After this returns, main waits 260 ms more before it takes
// the picture.
void showControlStates(QWidget* w) {
    w->window()->activateWindow();
    if (auto* f = w->findChild<ui::Tappable*>(QStringLiteral("focused"))) f->setFocus(Qt::TabFocusReason);
    if (auto* p = w->findChild<ui::Tappable*>(QStringLiteral("pressed"))) p->activate();
}

// The painter library on one sheet.
class PainterSheet : public QWidget {
public:
    // The shapes sit at fixed coordinates, and this size has to hold them: the rightmost card ends
    // at x = 420 + 120 = 540 and the lowest square at y = 130 + 60 = 190. Raise it when adding a
    // shape beyond that.
    PainterSheet() { setMinimumSize(560, 200); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeData& t = currentTheme();
        const QRectF bar(0, 0, 250, 44);
        ui::paintRoundedRect(p, bar, 13, ui::brandGradient(bar));
        const QRectF shadowed(280, 0, 120, 80);
        // fromRgba() keeps the alpha byte, which QColor's plain QRgb constructor ignores: 0x14 is
        // 20 of 255, about 8 %. The shadow goes down before the card, which then covers the part
        // beneath it.
        ui::paintShadow(p, shadowed, 16, {QColor::fromRgba(0x142D4FFF), QPointF(0, 20), 50, 0});
        ui::paintCard(p, shadowed, t);
        const QRectF card(420, 0, 120, 80);
        ui::paintCard(p, card, t);
        const QRectF pill(0, 70, 90, 26);
        QColor tint = palette::green;
        // This share of tint is written out again as 0.13 and 0.87 in the blend below; the three
        // numbers must change together, or the text colour is worked out for a background that is
        // not the one painted.
        tint.setAlphaF(0.13f);
        ui::paintPill(p, pill, tint);
        // The green reads on its tint over the card or the page.
        auto tinted = [&tint](const QColor& ground) {
            // Works out the opaque colour that the translucent pill gives over a ground, channel
            // by channel: a ground of 1.0 under a tint of 0.2 gives 0.87 + 0.026 = 0.896. redF()
            // and its siblings are not multiplied by alpha, so the tint's own alpha doesn't count
            // twice.
            return QColor::fromRgbF(float(ground.redF() * 0.87 + tint.redF() * 0.13),
                                    float(ground.greenF() * 0.87 + tint.greenF() * 0.13),
                                    float(ground.blueF() * 0.87 + tint.blueF() * 0.13));
        };
        // The inner call fits the green to the tinted card, and the outer one starts from that
        // result and fits it to the tinted page. The target of 4.6 sits just above the 4.5:1 that
        // the contrast run asks of normal text.
        p.setPen(ui::readableOn(ui::readableOn(palette::green, tinted(t.card.color), 4.6),
                                tinted(t.scaffoldBackground), 4.6));
        // The font follows the text scale of the current variant while the pill keeps its fixed
        // height of 26, so the largest scale shows whether the word still fits.
        p.setFont(t.text.labelMedium.font(currentTextScale()));
        p.drawText(pill, Qt::AlignCenter, QStringLiteral("paid"));
        const QRectF outlined(110, 70, 90, 26);
        ui::paintPill(p, outlined, t.colors.surface, t.colors.outline, 1);
        const QRectF ring(4, 130, 160, 44);
        ui::paintRoundedRect(p, ring, 12, t.colors.surfaceContainerHighest);
        ui::paintFocusRing(p, ring, 12, ui::focusRingColor(t));
        const QRectF diagonal(200, 130, 60, 60);
        ui::paintRoundedRect(p, diagonal, 18, ui::linearGradient(diagonal, QColor(0xFF4B36E6), QColor(0xFF6D3DF5), ui::topLeft, ui::bottomRight));
    }
};

// A page to open an overlay over.
QWidget* page() {
    // Two short labels give little height, so the entries that use this page pass a height of
    // their own to leave room for the overlay.
    return column({label(QStringLiteral("The page beneath"), ThemeTextStyle(&TextTheme::titleMedium)),
                   label(QStringLiteral("Overlays cover the whole window."), ThemeTextStyle(&TextTheme::bodyMedium))});
}

QWidget* dialogBody() {
    auto* body = new QWidget;
    auto* box = new QVBoxLayout(body);
    box->setContentsMargins(24, 24, 24, 24);
    box->setSpacing(12);
    auto* title = new Label(QStringLiteral("Sign out?"), ThemeTextStyle(&TextTheme::titleLarge));
    title->setAlignment(Qt::AlignHCenter);
    auto* text = new Label(QStringLiteral("You'll be signed out of your Quorvin account on this device. You can sign back in anytime."),
                           ThemeTextStyle(&TextTheme::bodyMedium).withColor(ThemeColor::secondaryText()));
    text->setAlignment(Qt::AlignHCenter);
    box->addWidget(title);
    box->addWidget(text);
    auto* cancel = new SampleButton(QStringLiteral("Cancel"));
    // The button passes itself to closeWith() because no modal exists yet at this point: the body
    // is built first and only then handed to showDialog().
    cancel->setOnTap([cancel] { ui::Modal::closeWith(cancel); });
    box->addWidget(cancel);
    return body;
}

QWidget* sheetBody() {
    QWidget* w = column({label(QStringLiteral("Upgrade your plan"), ThemeTextStyle(&TextTheme::titleLarge)),
                   label(QStringLiteral("A bottom sheet is as tall as its content."),
                         ThemeTextStyle(&TextTheme::bodyMedium).withColor(ThemeColor::secondaryText())),
                   new SampleButton(QStringLiteral("Pro — $9.99/mo"))},
                  10);
    // column() has set all margins to zero, so the sheet's own margins have to be set after it
    // returns.
    w->layout()->setContentsMargins(24, 0, 24, 24);
    return w;
}

QWidget* drawerBody() {
    auto* w = column({new QuorvinLogo(34, true, true), label(QStringLiteral("Dashboard"), ThemeTextStyle(&TextTheme::labelLarge)),
                      label(QStringLiteral("Settings"), ThemeTextStyle(&TextTheme::labelLarge))},
                     18);
    w->layout()->setContentsMargins(20, 24, 20, 24);
    // The cast relies on column() installing a QVBoxLayout. The stretch takes up spare height, so
    // the entries stay together at the top when the drawer is taller than they are.
    static_cast<QVBoxLayout*>(w->layout())->addStretch();
    return w;
}

QuorvinLogo* logo(double size, bool text, bool compact, const QString& tag = {}) {
    return new QuorvinLogo(size, text, compact, tag);
}

}  // namespace

// The logo at every size and variant it is used at.
QUORVIN_GALLERY("logo/64_text", 0, [] { return logo(64, true, false, QuorvinLogo::brandHeroTag); });
QUORVIN_GALLERY("logo/50_text", 0, [] { return logo(50, true, false, QuorvinLogo::brandHeroTag); });
QUORVIN_GALLERY("logo/48_text", 0, [] { return logo(48, true, false); });
QUORVIN_GALLERY("logo/46_text", 0, [] { return logo(46, true, false); });
QUORVIN_GALLERY("logo/44_text", 0, [] { return logo(44, true, false); });
QUORVIN_GALLERY("logo/38_text", 0, [] { return logo(38, true, false); });
QUORVIN_GALLERY("logo/38_compact", 0, [] { return logo(38, true, true, QuorvinLogo::brandHeroTag); });
QUORVIN_GALLERY("logo/38_mark", 0, [] { return logo(38, false, false); });
QUORVIN_GALLERY("logo/34_compact", 0, [] { return logo(34, true, true); });

// The function itself is registered, not its result. Main calls it again for each theme and text
// scale and deletes the widget with its frame after each picture, so it must return a new widget
// every time.
QUORVIN_GALLERY("ui/labels", 420, labels);
QUORVIN_GALLERY("ui/icons", 1000, iconGrid);
QUORVIN_GALLERY("ui/tappable", 0, controls, showControlStates);
// With width 0 the sheet takes its minimum size, and the margins of 24 on each side make the
// picture 608 x 248.
QUORVIN_GALLERY("ui/painters", 0, [] { return new PainterSheet; });
// The overlay opens in the second function, when the page already sits in a shown window. The
// height of 200 excludes the margins: the frame becomes 528 x 248.
QUORVIN_GALLERY("ui/snack_bar", 480, page, [](QWidget* w) { ui::OverlayHost::of(w)->showSnack(QStringLiteral("Saved <b>&</b> done — shown as typed")); }, 200);
QUORVIN_GALLERY("ui/snack_bar_danger", 480, page, [](QWidget* w) {
    ui::OverlayHost::of(w)->showSnack(QStringLiteral("Cannot reach the server. Is the API running?"), {palette::red, 4000});
}, 200);
QUORVIN_GALLERY("ui/dialog", 560, page, [](QWidget* w) {
    // At 380 the dialog stays narrower than the 608 px frame, so the covered page remains visible
    // on both sides.
    ui::DialogOptions o;
    o.maxWidth = 380;
    ui::OverlayHost::of(w)->showDialog(dialogBody(), o);
}, 400);
QUORVIN_GALLERY("ui/bottom_sheet", 560, page, [](QWidget* w) {
    ui::SheetOptions o;
    o.dragHandle = true;
    ui::OverlayHost::of(w)->showBottomSheet(sheetBody(), o);
}, 420);
QUORVIN_GALLERY("ui/drawer", 560, page, [](QWidget* w) { ui::OverlayHost::of(w)->showDrawer(drawerBody()); }, 420);
