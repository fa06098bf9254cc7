/*
 * Builds and paints the navigation chrome of the shell: a collapsible sidebar and header, a mobile
 * top bar and bottom bar, and a drawer, together with the small tappable and painted pieces they
 * share. Containers turn Nav entries into item widgets, mark the one whose route equals the
 * current location, and hand a tap back through the callback given at construction, while header
 * shortcuts go to the router directly. The sidebar and bottom bar follow later location changes
 * through setLocation(); the drawer's entries take their selection when they are built. Colours
 * are mostly rules resolved against the current theme, so a theme switch needs no rebuild. One
 * process-wide flag decides whether the sidebar's width and the bottom entries' highlight animate
 * or jump.
 */
#include "core/responsive/shell_parts.h"

#include "core/responsive/profile_menu.h"
#include "core/router/router.h"
#include "core/session/session_cubit.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_cubit.h"
#include "core/ui/overlay_host.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/painters.h"
#include "core/ui/reading_order.h"
#include "core/ui/theme_values.h"
#include "core/widgets/quorvin_logo.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>

namespace shell {

namespace {

// Read when a change starts, by DesktopSidebar::animateWidth() and BottomItem::setSelectedItem();
// an animation already running is not stopped by switching it off.
bool animationsOn = true;

// Multiplies the colour's own alpha instead of replacing it: a colour at 0.5 asked for 0.10 comes
// out at 0.05.
QColor withAlpha(QColor c, double a) {
    c.setAlphaF(float(c.alphaF() * a));
    return c;
}

// `color` as text (ratio 4.5) or an icon (3) on the surface under its own
// tint of `tint`: the colour itself where it reads, else the nearest that does
// (darker on the light theme, lighter on the dark one).
QColor readableOnTint(const ThemeData& t, const QColor& color, double tint, double ratio = 4.5) {
    // The contrast has to be measured against what is really seen, so the translucent tint is
    // first flattened onto the surface. With an opaque colour and a tint of 0.10, a channel of 0
    // over a white surface gives 0 * 0.10 + 1 * 0.90 = 0.90.
    const QColor under = withAlpha(color, tint);
    const QColor s = t.colors.surface;
    const double a = under.alphaF();
    const QColor bg = QColor::fromRgbF(float(under.redF() * a + s.redF() * (1 - a)),
                                       float(under.greenF() * a + s.greenF() * (1 - a)),
                                       float(under.blueF() * a + s.blueF() * (1 - a)));
    // Asks for slightly more than the stated ratio, 4.65 for text and 3.15 for icons, which leaves
    // a margin above the limit.
    return ui::readableOn(color, bg, ratio + 0.15);
}

// The brand blue as a selected entry's text or icon on its tint.
ui::ThemeColor selectedColor(double tint, double ratio = 4.5) {
    // Tint and ratio are captured by value because the rule is evaluated later, against whichever
    // theme is passed in. The tint must equal the one the widget paints behind the text, otherwise
    // the contrast is computed for the wrong background.
    return ui::ThemeColor::from([tint, ratio](const ThemeData& t) { return readableOnTint(t, palette::accent, tint, ratio); });
}

// Children of a tappable row pass every click to the row.
void inert(QWidget* w) { w->setAttribute(Qt::WA_TransparentForMouseEvents); }

// Built for use inside tappable rows: the label ignores the mouse so that the row gets the click,
// and text too long for its space is elided unless the caller picks another overflow.
ui::Label* label(const QString& text, const ui::ThemeTextStyle& style, QWidget* parent,
                 ui::Label::Overflow overflow = ui::Label::Overflow::Ellipsis) {
    auto* l = new ui::Label(text, style, parent);
    l->setOverflow(overflow);
    inert(l);
    return l;
}

ui::Icon* icon(const QString& id, double size, const ui::ThemeColor& color, QWidget* parent) {
    auto* i = new ui::Icon(id, size, color, parent);
    inert(i);
    return i;
}

const ui::ThemeColor muted = ui::ThemeColor::secondaryText();
// A rule and not a stored colour: it reads the hint colour from the theme it is resolved with, so
// this one constant serves light and dark alike.
const ui::ThemeColor hint = ui::ThemeColor::from([](const ThemeData& t) { return t.input.hint.color; });
const ui::ThemeColor divider = ui::ThemeColor::from([](const ThemeData& t) { return t.dividerColor; });

}  // namespace

// The scroll area and its viewport are separate widgets, each with its own palette and background
// fill, so both are cleared; leaving one out could cover the surface painted by the sidebar or
// drawer behind the list.
void transparent(QScrollArea* scroll) {
    QPalette pal = scroll->palette();
    pal.setColor(QPalette::Window, Qt::transparent);
    pal.setColor(QPalette::Base, Qt::transparent);
    scroll->setPalette(pal);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setPalette(pal);
    scroll->viewport()->setAutoFillBackground(false);
}

namespace {

// Fills the last pixel row, y = 67 in a header 68 high. The widget's layout has to keep that row
// free, as GlobalHeader does with its bottom margin of 1, or children would cover the line.
void paintBottomBorder(QWidget* w, QPainter& p) {
    p.fillRect(QRectF(0, w->height() - 1, w->width(), 1), currentTheme().dividerColor);
}

}  // namespace

void setAnimationsEnabled(bool on) { animationsOn = on; }
bool animationsEnabled() { return animationsOn; }

// The match is exact: "/settings" is not selected while the location is "/settings/x". An entry
// without a route is never selected, and two entries with the same route would both be.
bool isSelected(const Nav& nav, const QString& location) { return nav.route && *nav.route == location; }

// ---- Pill

Pill::Pill(const QString& text, bool onAccent, bool danger, QWidget* parent)
    : QWidget(parent), text_(text), onAccent_(onAccent), danger_(danger) {
    // Held at sizeHint() in both directions, so that in a tight row the label gives way and the
    // pill's text stays whole.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    inert(this);
}

// Only the colours depend on this flag, not the size, so a repaint is enough and no new layout is
// requested.
void Pill::setOnAccent(bool onAccent) {
    onAccent_ = onAccent;
    update();
}

// Shared by sizeHint() and paintEvent(), so the text is measured in the font it is drawn in. The
// pixel size replaces the style's own: at a text scale of 1.25, 12.5 rounds to 13. It is kept at 1
// or more because Qt refuses a pixel size of zero.
static QFont pillFont() {
    QFont f = currentTheme().text.labelSmall.font(currentTextScale());
    f.setPixelSize(std::max(1, int(std::lround(10 * currentTextScale()))));
    f.setWeight(QFont::Bold);
    return f;
}

// Adds 7 px on each side and 2 px above and below the text, then rounds up so that no glyph is
// cut: a text 18.3 wide gives 32.3, hence 33.
QSize Pill::sizeHint() const {
    const QFontMetricsF fm(pillFont());
    return {int(std::ceil(fm.horizontalAdvance(text_) + 14)), int(std::ceil(fm.height() + 4))};
}

void Pill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fg, bg;
    if (onAccent_) {
        fg = Qt::white;
        bg = palette::onGradientPill;
    } else {
        // The 0.12 given to readableOnTint() and the 0.12 of the background belong together;
        // changing one alone breaks the contrast calculation. It also takes the pill to lie on the
        // theme's surface, which is why a selected sidebar entry, on its gradient, switches to the
        // other branch.
        const QColor base = danger_ ? palette::red : palette::accent;
        fg = readableOnTint(currentTheme(), base, 0.12);
        bg = withAlpha(base, 0.12);
    }
    ui::paintPill(p, QRectF(rect()), bg);
    p.setFont(pillFont());
    p.setPen(fg);
    p.drawText(rect(), Qt::AlignCenter, text_);
}

// ---- Avatar

Avatar::Avatar(const QString& initials, double size, QWidget* parent)
    : QWidget(parent), initials_(initials), size_(size) {
    setFixedSize(int(size), int(size));
    inert(this);
}

QSize Avatar::sizeHint() const { return {int(size_), int(size_)}; }

void Avatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size_, size_);
    p.setPen(Qt::NoPen);
    p.setBrush(ui::brandGradient(r));
    p.drawEllipse(r);
    // The text scale is applied once, in the pixel size below, so the base font is taken at 1.0.
    // For a 36 px avatar at scale 1 that is 0.36 * 36 = 12.96, rounded to 13, and the initials are
    // then fitted to 28.8 px so that they stay within the circle.
    QFont f = currentTheme().text.labelLarge.font(1.0);
    f.setPixelSize(std::max(1, int(std::lround(0.36 * size_ * currentTextScale()))));
    f.setWeight(QFont::Bold);
    p.setFont(ui::fittedFont(f, initials_, 0.8 * size_));
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, initials_);
}

// ---- HeaderIcon

HeaderIcon::HeaderIcon(const QString& icon, const std::optional<QString>& badge, const QString& name,
                       std::function<void()> onTap, QWidget* parent)
    : ui::Tappable(parent), icon_(icon), badge_(badge) {
    setFixedSize(40, 40);
    setCircular(true);
    setAccessibleName(name);
    // The badge is painted and has no widget of its own, so a screen reader learns of it through
    // the description.
    if (badge) setAccessibleDescription(*badge);
    setOnTap(std::move(onTap));
}

void HeaderIcon::paintContent(QPainter& p) {
    const ThemeData& t = currentTheme();
    const double scale = currentTextScale();
    // The icon grows with the text scale until 4 px are left on each side: 22 at scale 1, but at
    // 1.5 the 33 is cut to 32 in the 40 px button.
    ui::paintIcon(p, QRectF(rect()), icon_, std::min(22 * scale, width() - 8.0), t.colors.onSurface);
    if (!badge_) return;
    QFont f = t.text.labelSmall.font(1.0);
    f.setPixelSize(std::max(1, int(std::lround(9 * scale))));
    f.setWeight(QFont::Bold);
    // The count grows with the text; its pill stays inside the button.
    f = ui::fittedFont(f, *badge_, width() - 9.0);
    const QFontMetricsF fm(f);
    // The pill is at least 16 and at most half the button high, and at least as wide as it is
    // high, so a single digit sits in a circle. The width limits agree with the font fitting
    // above: text held to 40 - 9 = 31 plus 8 of padding gives 39, just the largest width allowed.
    const double h = std::min(double(height()) / 2, std::max(16.0, std::ceil(fm.height() + 2)));
    const double w = std::min(width() - 1.0, std::max(h, fm.horizontalAdvance(*badge_) + 8));
    // Anchored to the top right corner, 2 px down and 1 px in from the edge, so a wider count
    // grows to the left.
    const QRectF dot(width() - w - 1, 2, w, h);
    ui::paintPill(p, dot, palette::redFill);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(dot, Qt::AlignCenter, *badge_);
}

// ---- SidebarItem

SidebarItem::SidebarItem(const Nav& nav, bool expanded, bool selected, NavTap onTap, QWidget* parent)
    : ui::Tappable(parent), nav_(nav), expanded_(expanded) {
    setFixedHeight(44);
    setCornerRadius(12);
    setAccessibleName(nav.label);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(expanded ? 14 : 0, 0, expanded ? 12 : 0, 0);
    row->setSpacing(12);
    // Created in both modes because restyle() uses it unconditionally; the label and the pills
    // exist only when expanded, so label_ has to be tested before use.
    icon_ = icon(nav.icon, 21, muted, this);
    if (expanded) {
        row->addWidget(icon_);
        label_ = label(nav.label, ui::ThemeTextStyle(&TextTheme::labelLarge).withWeight(500), this);
        row->addWidget(label_, 1);
        // An entry may carry both pills here, first the accent "New" and then the red badge, while
        // DrawerItem shows one at most.
        if (nav.isNew) pills_.push_back(new Pill(QStringLiteral("New"), false, false, this));
        if (nav.badge) pills_.push_back(new Pill(*nav.badge, false, true, this));
        for (Pill* pill : pills_) row->addWidget(pill);
        if (nav.badge) setAccessibleDescription(*nav.badge);
    } else {
        row->addWidget(icon_, 0, Qt::AlignCenter);
    }
    // Goes to the base class because setSelectedItem() returns early when nothing changes; an
    // entry built unselected would then never get its first restyle().
    ui::Tappable::setSelected(selected);
    restyle();
    // The closure runs long after the constructor, when the nav reference may be gone, so it keeps
    // a copy of the entry. An empty onTap is accepted and makes the tap do nothing.
    const Nav copy = nav;
    setOnTap([onTap, copy] { if (onTap) onTap(copy); });
    // Painting the sidebar's own surface under its look, an entry repaints
    // alone: its ripple's frames leave the widgets under it be.
    auto opaque = [this] { setAttribute(Qt::WA_OpaquePaintEvent, currentTheme().colors.surface.alpha() == 255); };
    // Run once now and again on each theme change, since the claim to be opaque holds only while
    // the surface colour has full alpha. With a translucent surface the widgets underneath must
    // still be painted first.
    opaque();
    connect(&ThemeController::instance(), &ThemeController::changed, this, opaque);
}

// DesktopSidebar::setLocation() calls this on each entry; the early return leaves those whose
// state stays the same without a restyle or repaint.
void SidebarItem::setSelectedItem(bool selected) {
    if (selected == isSelected()) return;
    ui::Tappable::setSelected(selected);
    restyle();
}

// Derives the whole look from isSelected(), so it must run after the base class has taken the new
// state. An unselected entry is given an invalid feedback colour, which clears the white set while
// it was selected.
void SidebarItem::restyle() {
    const bool sel = isSelected();
    icon_->setColor(sel ? ui::ThemeColor(Qt::white) : muted);
    if (label_) {
        label_->setStyle(ui::ThemeTextStyle(&TextTheme::labelLarge).withWeight(sel ? 700 : 500));
        label_->setColor(sel ? ui::ThemeColor(Qt::white) : ui::ThemeColor::onSurface());
    }
    for (Pill* pill : pills_) pill->setOnAccent(sel);
    setFeedbackColor(sel ? QColor(Qt::white) : QColor());
    update();
}

void SidebarItem::paintContent(QPainter& p) {
    const bool opaque = testAttribute(Qt::WA_OpaquePaintEvent);
    const QColor surface = currentTheme().colors.surface;
    auto paintLook = [this, opaque, &surface](QPainter& on) {
        // What the sidebar paints (DesktopSidebar::paintEvent) where the entry stands.
        if (opaque) on.fillRect(rect(), surface);
        if (isSelected()) ui::paintRoundedRect(on, QRectF(rect()), 12, ui::brandGradient(QRectF(rect())));
    };
    // The entry just chosen repaints at every frame of its ripple: its
    // opaque look is painted once and copied, pixel for pixel, after. Only
    // at whole device pixels, where a copy is exact.
    const QTransform& m = p.deviceTransform();
    // Paints directly, and drops the cached image, when the entry is unselected, not opaque, drawn
    // under a scale or rotation, or offset by a fraction of a pixel. An offset of 10 may use the
    // copy, one of 10.5 may not, since it would resample the picture.
    if (!isSelected() || !opaque || m.type() > QTransform::TxTranslate || m.dx() != std::floor(m.dx()) ||
        m.dy() != std::floor(m.dy())) {
        look_ = QImage();
        paintLook(p);
        return;
    }
    // Size and surface colour are the key of the cached look. After a reset the image is null and
    // its size is 0 x 0, so the next selected paint fills it again.
    if (look_.size() != size() || lookSurface_ != surface) {
        // A format without alpha is enough: the copy is made only for an opaque entry, and
        // paintLook() then covers the whole rectangle with the surface before the rounded shape is
        // drawn over it.
        look_ = QImage(size(), QImage::Format_RGB32);
        lookSurface_ = surface;
        QPainter on(&look_);
        // The same hints as the real painter, so that the smoothed corners in the copy match those
        // of direct painting.
        on.setRenderHints(p.renderHints());
        paintLook(on);
    }
    p.drawImage(QPoint(0, 0), look_);
}

// ---- DesktopSidebar

DesktopSidebar::DesktopSidebar(bool expanded, const std::vector<Nav>& items, const AppUser& user,
                               const QString& location, NavTap onTap, QWidget* parent)
    : QWidget(parent), expanded_(expanded), location_(location), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("sidebar"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFixedWidth(targetWidth());
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    rebuild(items, expanded && user.role() != UserRole::admin);
}

// The old mode is compared before it is overwritten, and the new one is stored before rebuild(),
// which reads expanded_ for padding, logo and entries. The contents thus switch at once and the
// width follows; with an unchanged mode the entries are still rebuilt but the width stays. The
// upgrade card appears only when expanded and for roles other than admin.
void DesktopSidebar::setState(bool expanded, const std::vector<Nav>& items, const AppUser& user) {
    const bool widthChanges = expanded != expanded_;
    expanded_ = expanded;
    rebuild(items, expanded && user.role() != UserRole::admin);
    if (widthChanges) animateWidth();
}

void DesktopSidebar::animateWidth() {
    // A running slide is stopped first, or two animations would set the width against each other.
    // The new one starts from the width reached so far, so toggling halfway turns back without a
    // jump.
    if (widthAnimation_) {
        widthAnimation_->stop();
        widthAnimation_->deleteLater();
        widthAnimation_ = nullptr;
    }
    const int target = targetWidth();
    // A hidden sidebar, or one with animations off, takes its final width at once.
    if (!animationsOn || !isVisible()) {
        setFixedWidth(target);
        return;
    }
    widthAnimation_ = new QVariantAnimation(this);
    widthAnimation_->setStartValue(width());
    widthAnimation_->setEndValue(target);
    widthAnimation_->setDuration(animationMs);
    widthAnimation_->setEasingCurve(QEasingCurve::OutCubic);
    // The fixed width changes on each step, so the surrounding layout moves along with the slide.
    // Both ends are ints, and so are the steps between them.
    connect(widthAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setFixedWidth(v.toInt()); });
    widthAnimation_->start();
}

// Replaces the whole content widget instead of updating entries in place, so pointers to earlier
// entries must not be kept across a call.
void DesktopSidebar::rebuild(const std::vector<Nav>& navs, bool showUpgrade) {
    if (content_) {
        // Hiding takes the old content out of sight and out of the layout at once; deletion waits
        // for the event loop, so a rebuild reached from an entry's own tap does not destroy that
        // entry while its handler is running.
        content_->hide();
        content_->deleteLater();
    }
    // These pointers lead into the content just given up, so they are reset before anything new is
    // built.
    items_.clear();
    upgradeCard_ = nullptr;
    content_ = new QWidget(this);
    layout_->addWidget(content_);
    auto* col = new QVBoxLayout(content_);
    const int pad = expanded_ ? 16 : 12;
    col->setContentsMargins(pad, 20, pad, 16);
    col->setSpacing(0);

    auto* logo = expanded_ ? new QuorvinLogo(38, true, false, QString(), content_)
                           : new QuorvinLogo(38, false, false, QString(), content_);
    col->addWidget(logo, 0, expanded_ ? Qt::AlignLeft : Qt::AlignHCenter);
    col->addSpacing(24);

    auto* scroll = new QScrollArea(content_);
    ui::scrollOnly(scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list scrolls (by wheel, by its bar, and following the keyboard
    // focus) in the height left above the card and the fixed entries; the bar
    // shows only when the entries do not all fit, so that it is seen that
    // more lie below.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    transparent(scroll);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    for (const Nav& nav : navs) {
        auto* item = new SidebarItem(nav, expanded_, isSelected(nav, location_), onTap_, list);
        rows->addWidget(item);
        items_.push_back(item);
    }
    // The resizable scroll area stretches the list to its own height; the stretch takes up the
    // surplus so that a few entries stay together at the top.
    rows->addStretch(1);
    scroll->setWidget(list);
    col->addWidget(scroll, 1);

    if (showUpgrade) {
        col->addSpacing(12);
        upgradeCard_ = new UpgradeCard(content_);
        col->addWidget(upgradeCard_);
    }
    col->addSpacing(12);
    // These two stand outside the scroll area and so stay in view however long the list is. They
    // join items_ after the role's entries, which lets setLocation() select them in the same way.
    for (const Nav& fixed : {settingsNav(), helpNav()}) {
        auto* item = new SidebarItem(fixed, expanded_, isSelected(fixed, location_), onTap_, content_);
        col->addWidget(item);
        col->addSpacing(4);
        items_.push_back(item);
    }
    // A child made under a visible parent starts hidden. Showing it here puts the new content in
    // place within the same call that hid the old one.
    content_->show();
}

// The vector is a copy, but the widgets still belong to the sidebar, and the pointers go stale
// with the next rebuild().
std::vector<SidebarItem*> DesktopSidebar::items() const { return items_; }

void DesktopSidebar::setLocation(const QString& location) {
    // Kept as well as applied, because rebuild() reads it to select the right entry among new
    // widgets.
    location_ = location;
    for (SidebarItem* item : items_) item->setSelectedItem(isSelected(item->nav(), location));
}

void DesktopSidebar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // An opaque SidebarItem paints this same fill for itself, so a change here must be repeated in
    // SidebarItem::paintContent().
    p.fillRect(rect(), currentTheme().colors.surface);
}

// ---- Header

namespace {

// The search look-alike: takes no input and answers no tap.
class SearchBox final : public QWidget {
public:
    SearchBox(const QString& text, QWidget* parent) : QWidget(parent) {
        setFixedHeight(42);
        setMaximumWidth(460);
        // Small enough for the icon alone; resizeEvent() hides the other parts as the width
        // shrinks.
        setMinimumWidth(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 0, 8, 0);
        row->setSpacing(10);
        row->addWidget(icon(QStringLiteral("search_rounded"), 20, hint, this));
        auto* l = label(text, ui::ThemeTextStyle(&TextTheme::bodyMedium).withColor(hint), this);
        // The visible text may be elided, so the full wording is set as the accessible name.
        l->setAccessibleName(text);
        row->addWidget(l, 1);
        text_ = l;
        auto* kbd = new QWidget(this);
        auto* kl = new QHBoxLayout(kbd);
        kl->setContentsMargins(8, 3, 8, 3);
        kl->addWidget(label(QStringLiteral("Ctrl + K"),
                            ui::ThemeTextStyle(&TextTheme::labelSmall).withColor(hint), kbd));
        // The frame round the key hint is drawn from eventFilter(), which saves a widget class of
        // its own.
        kbd->installEventFilter(this);
        kbd_ = kbd;
        row->addWidget(kbd);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeData& t = currentTheme();
        ui::paintRoundedRect(p, QRectF(rect()), 12, t.colors.surfaceContainerHighest);
    }
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        // Squeezed by a long header: the search icon alone.
        const bool roomy = width() >= 200;
        // The parts go in two steps: at 150 px the key hint is hidden and the text remains, at 80
        // px only the icon is left.
        kbd_->setVisible(roomy);
        text_->setVisible(width() >= 90);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == kbd_ && e->type() == QEvent::Paint) {
            QPainter p(kbd_);
            p.setRenderHint(QPainter::Antialiasing);
            // Moved in by half a pixel so that the 1 px stroke lies within the widget and is not
            // cut at its edges.
            ui::paintRoundedRect(p, QRectF(kbd_->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, Qt::NoBrush,
                                 currentTheme().dividerColor, 1);
        }
        // The event is always passed on, so the key hint still gets its normal handling after the
        // frame is drawn.
        return false;
    }

private:
    QWidget* kbd_ = nullptr;
    QWidget* text_ = nullptr;
};

class AiAssistantButton final : public ui::Tappable {
public:
    AiAssistantButton(std::function<void()> onTap, QWidget* parent) : ui::Tappable(parent) {
        setFixedHeight(40);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setCornerRadius(12);
        setAccessibleName(QStringLiteral("AI Assistant"));
        setFeedbackColor(palette::accent);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 0, 16, 0);
        row->setSpacing(8);
        row->addWidget(icon(QStringLiteral("auto_awesome_rounded"), 18, selectedColor(0.10, 3), this));
        row->addWidget(label(QStringLiteral("AI Assistant"),
                             ui::ThemeTextStyle(&TextTheme::labelLarge).withColor(selectedColor(0.10)), this));
        setOnTap(std::move(onTap));
    }

protected:
    void paintContent(QPainter& p) override {
        ui::paintRoundedRect(p, QRectF(rect()), 12, withAlpha(palette::accent, 0.10));
    }
};

void goTo(const char* path) { Router::instance().go(QString::fromLatin1(path)); }

// A fixed text chosen by role, not a live count. Both the header and the mobile top bar take it
// from here, so they agree.
QString bellBadge(const AppUser& user) {
    return user.role() == UserRole::student ? QStringLiteral("3") : QStringLiteral("12");
}

}  // namespace

// onToggleAi is used for a teacher only; for other roles no assistant button is built and the
// callback is dropped.
GlobalHeader::GlobalHeader(const AppUser& user, std::function<void()> onToggleSidebar,
                           std::function<void()> onToggleAi, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("header"));
    setFixedHeight(68);
    auto* row = new QHBoxLayout(this);
    // The bottom margin of 1 keeps the children off the divider that paintEvent() draws in the
    // last pixel row.
    row->setContentsMargins(16, 0, 20, 1);
    row->setSpacing(0);

    auto* toggle = new HeaderIcon(QStringLiteral("menu_rounded"), std::nullopt, QStringLiteral("Toggle sidebar"),
                                  std::move(onToggleSidebar), this);
    toggle->setToolTip(QStringLiteral("Toggle sidebar"));
    row->addWidget(toggle);
    row->addSpacing(12);
    const QString searchText = user.role() == UserRole::student
                                   ? QStringLiteral("Search for courses, lessons, and more...")
                                   : QStringLiteral("Search students, classes, lessons, resources...");
    row->addWidget(new SearchBox(searchText, this), 1);
    // The search box takes the spare width first, up to its maximum of 460; what is left beyond
    // that goes to this spacer and keeps the buttons at the right edge.
    row->addStretch(0);
    row->addSpacing(16);
    if (user.role() == UserRole::teacher) {
        row->addWidget(new AiAssistantButton(std::move(onToggleAi), this));
        row->addSpacing(8);
    }
    row->addWidget(new HeaderIcon(QStringLiteral("notifications_outlined"), bellBadge(user),
                                  QStringLiteral("Notifications"), [] { goTo("/notifications"); }, this));
    row->addSpacing(4);
    // The sidebar's entry is "Messages": the header's shortcut has a name of its own.
    row->addWidget(new HeaderIcon(QStringLiteral("chat_bubble_outline_outlined"), QStringLiteral("6"),
                                  QStringLiteral("Open messages"), [] { goTo("/communication"); }, this));
    row->addSpacing(4);
    row->addWidget(new HeaderIcon(QStringLiteral("light_mode_outlined"), std::nullopt, QStringLiteral("Switch theme"),
                                  [] { ThemeCubit::instance().toggleTheme(); }, this));
    row->addSpacing(12);
    row->addWidget(new ProfileChip(user, this));
}

void GlobalHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), currentTheme().colors.surface);
    // Drawn after the surface fill, which would otherwise cover it.
    paintBottomBorder(this, p);
}

// ---- MobileTopBar

MobileTopBar::MobileTopBar(const AppUser& user, std::function<void()> onMenu, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("topBar"));
    setFixedHeight(60);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 12, 0);
    row->setSpacing(4);
    auto* menu = new HeaderIcon(QStringLiteral("menu_rounded"), std::nullopt, QStringLiteral("Open navigation menu"),
                                std::move(onMenu), this);
    row->addWidget(menu);
    row->addSpacing(4);
    row->addWidget(new QuorvinLogo(34, true, true, QString(), this));
    row->addStretch(1);
    row->addWidget(new HeaderIcon(QStringLiteral("notifications_outlined"), bellBadge(user),
                                  QStringLiteral("Notifications"), [] { goTo("/notifications"); }, this));
    row->addWidget(new HeaderIcon(QStringLiteral("chat_bubble_outline_outlined"), std::nullopt,
                                  QStringLiteral("Open messages"), [] { goTo("/communication"); }, this));
    row->addSpacing(4);
    row->addWidget(new ProfileMenuButton(user, new Avatar(user.initials(), 36), this));
}

void MobileTopBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), currentTheme().colors.surface);
}

// ---- Bottom bar

BottomItem::BottomItem(const Nav& nav, bool selected, NavTap onTap, QWidget* parent)
    : ui::Tappable(parent), nav_(nav), amount_(selected ? 1 : 0) {
    setCornerRadius(14);
    setAccessibleName(nav.label);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(2, 8, 2, 8);
    col->setSpacing(3);
    icon_ = icon(nav.icon, 22, muted, this);
    col->addWidget(icon_, 0, Qt::AlignHCenter);
    label_ = label(nav.label, ui::ThemeTextStyle(&TextTheme::labelSmall), this);
    label_->setAlignment(Qt::AlignCenter);
    col->addWidget(label_);
    ui::Tappable::setSelected(selected);
    restyle();
    const Nav copy = nav;
    setOnTap([onTap, copy] { if (onTap) onTap(copy); });
}

// Moves the highlight from its present strength to the new state. The selection itself changes at
// once, before any frame is drawn; only amount_, from 0 to 1, lags behind.
void BottomItem::setSelectedItem(bool selected) {
    if (selected == isSelected()) return;
    ui::Tappable::setSelected(selected);
    if (animation_) animation_->stop();
    // Nobody would see the frames, or none are wanted: the end value is set directly, and
    // restyle() must be called by hand because no valueChanged signal will do it.
    if (!animationsOn || !isVisible()) {
        amount_ = selected ? 1 : 0;
        restyle();
        return;
    }
    // The animation is made on first use and then kept, so its signal is connected just once; a
    // second connection would restyle twice per frame.
    if (!animation_) {
        animation_ = new QVariantAnimation(this);
        animation_->setDuration(200);
        animation_->setEasingCurve(QEasingCurve::OutQuad);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            amount_ = v.toDouble();
            restyle();
        });
    }
    // Starting from the strength reached so far avoids a jump: deselected at 0.4, the highlight
    // runs from 0.4 to 0. The end values are written as fractions so that the steps between them
    // are fractions too.
    animation_->setStartValue(amount_);
    animation_->setEndValue(selected ? 1.0 : 0.0);
    animation_->start();
}

// Called for each animation frame, so it depends on amount_ and not on isSelected(), which already
// holds the final state.
void BottomItem::restyle() {
    const double k = amount_;
    const ui::ThemeColor selectedIcon = selectedColor(0.10, 3);
    // Both ends are resolved inside the rule, so a theme switch gives the right blend, while k is
    // frozen and each frame installs a new rule. A channel going from 0.4 to 0.2 stands at 0.4 +
    // (0.2 - 0.4) * 0.25 = 0.35 when k is 0.25.
    icon_->setColor(ui::ThemeColor::from([k, selectedIcon](const ThemeData& t) {
        const QColor a = t.secondaryText(), b = selectedIcon.resolve(t);
        return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * k),
                                float(a.greenF() + (b.greenF() - a.greenF()) * k),
                                float(a.blueF() + (b.blueF() - a.blueF()) * k));
    }));
    // Weight and text colour do not blend but switch once past the middle; at exactly 0.5 the
    // label still has its unselected look.
    label_->setStyle(ui::ThemeTextStyle(&TextTheme::labelSmall).withWeight(k > 0.5 ? 700 : 500));
    label_->setColor(k > 0.5 ? selectedColor(0.10) : muted);
    update();
}

void BottomItem::paintContent(QPainter& p) {
    if (amount_ <= 0) return;
    // The tint fades with the highlight, 0.05 at half strength, and ends at the 0.10 for which
    // restyle() picks its selected colours.
    ui::paintRoundedRect(p, QRectF(rect()).adjusted(4, 4, -4, -4), 14, withAlpha(palette::accent, 0.10 * amount_));
}

namespace {

// The round centre button: its size and its 26 px icon are fixed and do not follow the text scale.
class FabButton final : public ui::Tappable {
public:
    FabButton(std::function<void()> onTap, QWidget* parent) : ui::Tappable(parent) {
        setFixedSize(54, 54);
        setCircular(true);
        setFeedbackColor(Qt::white);
        setAccessibleName(QStringLiteral("AI Studio"));
        setOnTap(std::move(onTap));
    }

protected:
    void paintContent(QPainter& p) override {
        const QRectF r(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(ui::brandGradient(r));
        p.drawEllipse(r);
        ui::paintIcon(p, r, QStringLiteral("auto_awesome_rounded"), 26, Qt::white);
    }
};

}  // namespace

MobileBottomBar::MobileBottomBar(const std::vector<Nav>& navs, bool fab, const QString& location, NavTap onTap,
                                 std::function<void()> onFab, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("bottomBar"));
    setFixedHeight(71);
    auto* row = new QHBoxLayout(this);
    // The top margin of 1 leaves the first pixel row to the divider drawn in paintEvent().
    row->setContentsMargins(6, 1, 6, 0);
    row->setSpacing(0);
    for (size_t i = 0; i < navs.size(); ++i) {
        // Placed before the third entry, so four entries stand two on either side. The slot is 72
        // wide for a 54 px button, which leaves 9 px of air left and right.
        if (fab && i == 2) {
            auto* slot = new QWidget(this);
            slot->setFixedWidth(72);
            auto* sl = new QVBoxLayout(slot);
            sl->setContentsMargins(0, 0, 0, 0);
            fab_ = new FabButton(onFab, slot);
            sl->addWidget(fab_, 0, Qt::AlignCenter);
            row->addWidget(slot);
        }
        auto* item = new BottomItem(navs[i], isSelected(navs[i], location), onTap, this);
        row->addWidget(item, 1);
        items_.push_back(item);
    }
    // With fewer than three entries the loop never reaches index 2, so the button goes at the end.
    // Exactly one of the two places applies, which is why onFab is copied in the loop and may be
    // moved here.
    if (fab && navs.size() < 3) {
        fab_ = new FabButton(std::move(onFab), this);
        row->addWidget(fab_);
    }
}

// Unlike the sidebar, the location is not stored: the entries are made once, in the constructor,
// and carry their own state.
void MobileBottomBar::setLocation(const QString& location) {
    for (BottomItem* item : items_) item->setSelectedItem(isSelected(item->nav(), location));
}

void MobileBottomBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const ThemeData& t = currentTheme();
    p.fillRect(rect(), t.colors.surface);
    p.fillRect(QRectF(0, 0, width(), 1), t.dividerColor);
}

// ---- Drawer

DrawerItem::DrawerItem(const Nav& nav, bool selected, std::function<void()> onTap, QWidget* parent)
    : ui::Tappable(parent), nav_(nav) {
    setFixedHeight(44);
    setCornerRadius(10);
    setAccessibleName(nav.label);
    // One pill at most: the badge, else "New".
    std::optional<QString> pill = nav.badge;
    // The badge wins: an entry that has one and is also new shows the badge alone.
    if (!pill && nav.isNew) pill = QStringLiteral("New");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 12, 0);
    row->setSpacing(14);
    // Selection is settled at construction: colours and weight are chosen here, with no restyling
    // step as in SidebarItem, so another selected entry means building new items.
    const ui::ThemeColor colour = selected ? selectedColor(0.10) : ui::ThemeColor::onSurface();
    row->addWidget(icon(nav.icon, 21, selected ? selectedColor(0.10, 3) : muted, this));
    row->addWidget(label(nav.label, ui::ThemeTextStyle(&TextTheme::labelLarge).withWeight(selected ? 700 : 500)
                                        .withColor(colour), this), 1);
    // Red marks a real badge; the "New" text gets the accent look.
    if (pill) row->addWidget(new Pill(*pill, false, nav.badge.has_value(), this));
    ui::Tappable::setSelected(selected);
    setOnTap(std::move(onTap));
}

void DrawerItem::paintContent(QPainter& p) {
    if (isSelected()) ui::paintRoundedRect(p, QRectF(rect()), 10, withAlpha(palette::accent, 0.10));
}

AppDrawer::AppDrawer(const std::vector<Nav>& navs, const AppUser& user, const QString& location, NavTap onTap,
                     QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("drawer"));
    setAccessibleName(QStringLiteral("Navigation menu"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto* head = new QWidget(this);
    auto* hl = new QHBoxLayout(head);
    hl->setContentsMargins(20, 24, 20, 20);
    hl->setSpacing(12);
    hl->addWidget(new Avatar(user.initials(), 44, head));
    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    auto* name = label(user.name(), ui::ThemeTextStyle(&TextTheme::titleMedium).withWeight(700), head);
    who->addWidget(name);
    who->addWidget(label(userRoleLabel(user.role()), ui::ThemeTextStyle(&TextTheme::bodySmall).withColor(muted), head));
    hl->addLayout(who, 1);
    col->addWidget(head);
    col->addWidget(new HorizontalRule(1, this));

    auto* scroll = new QScrollArea(this);
    ui::scrollOnly(scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    transparent(scroll);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(10, 10, 10, 10);
    rows->setSpacing(2);
    // Every entry closes the drawer first; the page under it then changes.
    auto closeThen = [this](std::function<void()> then) {
        // `then` is captured by value because closeThen() has long returned when the entry is
        // tapped. The window is looked up at the tap, so it is the one the drawer is in at that
        // moment; without an overlay host the closing is skipped and the action still runs.
        return [this, then] {
            QWidget* window = this->window();
            if (auto* host = ui::OverlayHost::of(window)) host->closeDrawer();
            then();
        };
    };
    for (const Nav& nav : navs) {
        // onTap is called here without a test for emptiness, so the drawer has to be given a
        // callable one.
        auto* item = new DrawerItem(nav, isSelected(nav, location), closeThen([onTap, nav] { onTap(nav); }), list);
        rows->addWidget(item);
        items_.push_back(item);
    }
    rows->addWidget(new HorizontalRule(17, list));
    const Nav settings = settingsNav();
    auto* settingsItem = new DrawerItem(settings, isSelected(settings, location),
                                        closeThen([] { goTo("/settings"); }), list);
    rows->addWidget(settingsItem);
    items_.push_back(settingsItem);
    // Never selected, and handled apart from the other entries because it opens a dialog and
    // changes no page. The window is fetched before the drawer closes and is then used as the
    // dialog's parent, so nothing is read from the drawer afterwards.
    auto* logout = new DrawerItem(logoutNav(), false, [this] {
        QWidget* window = this->window();
        ui::OverlayHost* host = ui::OverlayHost::of(window);
        if (host) host->closeDrawer();
        showLogoutDialog(window);
    }, list);
    rows->addWidget(logout);
    items_.push_back(logout);
    rows->addStretch(1);
    scroll->setWidget(list);
    col->addWidget(scroll, 1);
}

// ---- Rules

HorizontalRule::HorizontalRule(int height, QWidget* parent) : QWidget(parent) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void HorizontalRule::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A rule 1 px high is filled completely; a taller one is mostly spacing round a thinner line.
    // At a height of 17 the line is 0.5 thick and starts at (17 - 0.5) / 2 = 8.25.
    const double line = height() <= 1 ? 1.0 : 0.5;
    p.fillRect(QRectF(0, (height() - line) / 2.0, width(), line), currentTheme().dividerColor);
}


VerticalRule::VerticalRule(QWidget* parent) : QWidget(parent) {
    setFixedWidth(1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void VerticalRule::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Fills only the left half of the 1 px width, the same 0.5 thickness as the spaced horizontal
    // rule.
    p.fillRect(QRectF(0, 0, 0.5, height()), currentTheme().dividerColor);
}

}  // namespace shell
