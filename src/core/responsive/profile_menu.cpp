/*
 * Shows the account menu under the button that opens it and carries out the chosen entry. A
 * ProfileMenuButton tap calls ProfileMenu::open(), which replaces a menu still open; a chosen row
 * goes through choose(), which closes the menu, gives the focus back and hands the entry's value
 * to selectProfileMenuEntry(). That either changes the route or opens the sign-out dialog, whose
 * confirmation runs signOut(). The entry values tie the menu's list to the route table, so the two
 * have to agree. The sidebar's upgrade card is drawn here as well and leads to the subscription
 * route.
 */
#include "core/responsive/profile_menu.h"

#include "core/responsive/shell_parts.h"
#include "core/router/router.h"
#include "core/services/auth_service.h"
#include "core/session/session_cubit.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_style.h"
#include "core/ui/accessible.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/overlay_host.h"
#include "core/ui/painters.h"

#include <QApplication>
#include <QPainterPath>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace shell {

namespace {

const ui::ThemeColor muted = ui::ThemeColor::secondaryText();

// Mouse events pass through to the parent, so a press on an icon or text reaches the row or button
// around it.
void inert(QWidget* w) { w->setAttribute(Qt::WA_TransparentForMouseEvents); }

// A label for use inside tappable parts and narrow columns: a text too long for its width ends in
// an ellipsis, and clicks go through it.
ui::Label* label(const QString& text, const ui::ThemeTextStyle& style, QWidget* parent) {
    auto* l = new ui::Label(text, style, parent);
    l->setOverflow(ui::Label::Overflow::Ellipsis);
    inert(l);
    return l;
}

// The menu deletes itself on closing, and the QPointer then turns null by itself, so no code has
// to reset it.
QPointer<ProfileMenu> openMenu;

// The visible panel, 6 pixels inside the window on each side, which leaves room for the shadow.
// Painting and the window mask both use it, so that they agree on the edge.
QRectF panelIn(const QRect& r) { return QRectF(r).adjusted(6, 6, -6, -6); }

// One entry of the account menu (46 high).
class MenuRow final : public ui::Tappable {
public:
    MenuRow(const MenuEntry& entry, std::function<void()> onTap, QWidget* parent)
        : ui::Tappable(parent, QAccessible::MenuItem) {
        setFixedHeight(46);
        setCornerRadius(10);
        setAccessibleName(entry.label);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 0);
        row->setSpacing(12);
        // A danger entry is red in both icon and text; an ordinary one has a muted icon beside
        // text in the normal colour.
        const ui::ThemeColor colour = entry.danger ? ui::ThemeColor(palette::red) : ui::ThemeColor::onSurface();
        auto* icon = new ui::Icon(entry.icon, 20, entry.danger ? colour : muted, this);
        inert(icon);
        row->addWidget(icon);
        row->addWidget(label(entry.label, ui::ThemeTextStyle(&TextTheme::labelLarge)
                                              .withWeight(entry.danger ? 700 : 500)
                                              .withColor(colour), this), 1);
        setOnTap(std::move(onTap));
    }
};

}  // namespace

// The menu's rows in order: value, icon, label and, for signing out, the danger mark. A value
// needs a route in selectProfileMenuEntry() or a branch there, otherwise choosing its row just
// closes the menu.
const std::vector<MenuEntry>& profileMenuEntries() {
    static const std::vector<MenuEntry> entries{
        {QStringLiteral("profile"), QStringLiteral("person_outlined"), QStringLiteral("My Profile")},
        {QStringLiteral("settings"), QStringLiteral("shield_outlined"), QStringLiteral("Account & Security")},
        {QStringLiteral("my-classes"), QStringLiteral("class_outlined"), QStringLiteral("My Classes")},
        {QStringLiteral("subscription"), QStringLiteral("workspace_premium_outlined"), QStringLiteral("Subscription")},
        {QStringLiteral("notifications"), QStringLiteral("notifications_none_outlined"), QStringLiteral("Notifications")},
        {QStringLiteral("whats-new"), QStringLiteral("campaign_outlined"), QStringLiteral("What's New")},
        {QStringLiteral("help"), QStringLiteral("help_outline_rounded"), QStringLiteral("Help & Support")},
        {QStringLiteral("logout"), QStringLiteral("logout_rounded"), QStringLiteral("Sign Out"), true},
    };
    return entries;
}

// Looks the value up among the routes first; "logout" has none and opens the dialog over `context`
// instead. An unknown value does nothing.
void selectProfileMenuEntry(QWidget* context, const QString& value) {
    static const std::vector<std::pair<const char*, const char*>> routes{
        {"profile", "/profile"},           {"settings", "/settings"},   {"my-classes", "/my-classes"},
        {"subscription", "/subscription"}, {"notifications", "/notifications"},
        {"whats-new", "/whats-new"},       {"help", "/help"},
    };
    for (const auto& [v, route] : routes) {
        if (value == QLatin1String(v)) {
            Router::instance().go(QString::fromLatin1(route));
            return;
        }
    }
    if (value == QLatin1String("logout")) showLogoutDialog(context);
}

// ---- ProfileMenu

ProfileMenu* ProfileMenu::open(QWidget* anchor, const AppUser& user) {
    // One menu at a time: the earlier one closes before its pointer is replaced.
    if (openMenu) openMenu->close();
    auto* menu = new ProfileMenu(anchor, user);
    openMenu = menu;
    menu->show();
    // The menu takes the keyboard at once: the window is made active, then the first row gets the
    // focus, from which keyPressEvent() moves on with the arrows.
    menu->activateWindow();
    if (!menu->rows_.empty()) menu->rows_.front()->setFocus(Qt::TabFocusReason);
    return menu;
}

ProfileMenu* ProfileMenu::current() { return openMenu; }

// A popup window, yet a child of its anchor, so it is destroyed with the button at the latest. It
// builds its rows once from the user passed in and then places itself.
ProfileMenu::ProfileMenu(QWidget* anchor, const AppUser& user) : QWidget(anchor, Qt::Popup), anchor_(anchor) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Has to be set before the window is first shown. Without it the shadow's margin would not let
    // the page show through; paintEvent() and resizeEvent() take the same choice.
    if (translucentWindowsShowThrough()) setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Account"));
    ui::setAccessibleRole(this, QAccessible::PopupMenu);
    // Screen readers find it under "Account" while it is open.
    ui::exposePopup(this);
    setMinimumWidth(268);
    setMaximumWidth(292);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(14, 14, 14, 14);
    col->setSpacing(0);

    // The head: not an entry, so it takes no focus and no click.
    auto* head = new QWidget(this);
    auto* hl = new QHBoxLayout(head);
    hl->setContentsMargins(8, 6, 8, 12);
    hl->setSpacing(12);
    hl->addWidget(new Avatar(user.initials(), 44, head), 0, Qt::AlignTop);
    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    who->addWidget(label(user.name(), ui::ThemeTextStyle(&TextTheme::titleSmall).withWeight(700)
                                          .withColor(ui::ThemeColor::onSurface()), head));
    who->addWidget(label(user.email(), ui::ThemeTextStyle(&TextTheme::bodySmall).withColor(muted), head));
    who->addSpacing(4);
    auto* role = new QHBoxLayout;
    role->addWidget(new Pill(userRoleLabel(user.role()), false, false, head));
    role->addStretch(1);
    who->addLayout(role);
    hl->addLayout(who, 1);
    col->addWidget(head);

    // One rule goes below the head and another above a danger entry, which sets Sign Out apart
    // from the rest.
    auto addRule = [&] { col->addWidget(new HorizontalRule(9, this)); };
    addRule();
    const auto& entries = profileMenuEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].danger) addRule();
        // The row's callback keeps its own copy of the value, as the loop's variables are gone by
        // the time of a tap.
        const QString value = entries[i].value;
        auto* row = new MenuRow(entries[i], [this, value] { choose(value); }, this);
        col->addWidget(row);
        rows_.push_back(row);
    }
    // The position below depends on width(), so the window takes its final size first.
    adjustSize();

    // Below the anchor, its right edge on the anchor's, kept on the screen.
    const QRect a(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    // The area allowed is the part of the application window that lies on the screen's usable
    // area, so the menu stays over the window even where the screen has more room.
    QRect bounds = anchor->window()->geometry();
    if (QScreen* s = anchor->screen()) bounds = bounds.intersected(s->availableGeometry());
    // QRect::right() is left + width - 1, hence the + 1. An anchor from 900 to 1099 and a menu 280
    // wide give x = 820, and the menu too ends at 1099.
    QPoint at(a.right() - width() + 1, a.bottom() + 6);
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp does
    // not allow. With bounds from 0 to 249 and a width of 280 the limit would be -31; it becomes
    // 0, and the menu starts at the left edge.
    at.setX(std::clamp(at.x(), bounds.left(), std::max(bounds.left(), bounds.right() - width())));
    move(at);
}

void ProfileMenu::choose(const QString& value) {
    // Anchor and window are read before close(), which marks this menu for deletion. The QPointer
    // also notices if the anchor itself goes away during the closing.
    QPointer<QWidget> anchor = anchor_;
    QWidget* window = anchor ? anchor->window() : nullptr;
    close();
    // The focus goes back to the button that opened the menu (a dialog the
    // entry opens then returns it there too), not nowhere; the menu made
    // itself the active window, so it hands that back as well.
    if (anchor) {
        anchor->window()->activateWindow();
        anchor->setFocus(Qt::PopupFocusReason);
    }
    // Comes last, so that a route change or the dialog starts with the menu closed and the focus
    // already returned.
    selectProfileMenuEntry(window, value);
}

QStringList ProfileMenu::labels() const {
    QStringList out;
    for (ui::Tappable* row : rows_) out << row->accessibleName();
    return out;
}

void ProfileMenu::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // Leaves without a choice, but hands the window and the focus back just as choose() does.
        QPointer<QWidget> anchor = anchor_;
        close();
        if (anchor) {
            anchor->window()->activateWindow();
            anchor->setFocus(Qt::PopupFocusReason);
        }
        return;
    }
    if (e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) {
        // -1 stands for no row focused: Down then goes to the first row and Up to the last.
        int at = -1;
        for (size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i]->hasFocus()) at = int(i);
        const int n = int(rows_.size());
        // Wraps at both ends. With eight rows, Down from 7 gives (7 + 1) % 8 = 0, and Up from 0
        // gives 7.
        at = e->key() == Qt::Key_Down ? (at + 1) % n : (at <= 0 ? n - 1 : at - 1);
        rows_[size_t(at)]->setFocus(Qt::TabFocusReason);
        return;
    }
    // Other keys keep their usual handling.
    QWidget::keyPressEvent(e);
}

void ProfileMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ThemeData& t = currentTheme();
    const QRectF panel = panelIn(rect());
    // The shadow needs a window that blends with what lies behind it. It is painted first, so the
    // panel covers its inner part.
    if (translucentWindowsShowThrough()) {
        ui::paintShadow(p, panel, 14, ui::BoxShadow{QColor(0, 0, 0, 40), QPointF(0, 4), 14, 0});
        ui::paintRoundedRect(p, panel, 14, t.colors.surface, t.dividerColor, 0.5);
    } else {
        // Cut to the panel: no shadow, a border that shows against the page.
        ui::paintRoundedRect(p, panel, 14, t.colors.surface, t.colors.outline, 1);
    }
}

// Where the window cannot be translucent, it is cut to the rounded panel. The mask is computed
// from the current size, so each resize has to renew it.
void ProfileMenu::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (!translucentWindowsShowThrough())
        setMask(QRegion(ui::roundedPath(panelIn(rect()), 14).toFillPolygon().toPolygon()));
}

void ProfileMenu::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    ui::announcePopup(this, true);
}

// Hiding is announced here and not in choose(), so a menu dismissed by Escape or by a click
// outside is reported too.
void ProfileMenu::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    ui::announcePopup(this, false);
}

// ---- Buttons that open it

ProfileMenuButton::ProfileMenuButton(const AppUser& user, QWidget* child, QWidget* parent) : ui::Tappable(parent) {
    setToolTip(QStringLiteral("Account"));
    setAccessibleName(QStringLiteral("Account"));
    setCornerRadius(24);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    if (child) {
        // The button takes over the child, which may be null, and lets presses fall through it, so
        // the whole content acts as one button.
        child->setParent(this);
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(child);
    }
    // A copy of the user from the time the button was built, shared by the copies of the callback.
    // The menu shows this user, so a changed one needs a new button.
    const std::shared_ptr<const AppUser> shown = std::make_shared<const AppUser>(user);
    setOnTap([this, shown] { ProfileMenu::open(this, *shown); });
}

namespace {

// The avatar, name, role and chevron of the chip. It is returned without a parent;
// ProfileMenuButton's constructor adopts it.
QWidget* chipContent(const AppUser& user) {
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(4, 4, 8, 4);
    row->setSpacing(10);
    row->addWidget(new Avatar(user.initials(), 36, w));
    auto* col = new QVBoxLayout;
    col->setSpacing(0);
    auto* name = label(user.name(), ui::ThemeTextStyle(&TextTheme::labelLarge).withWeight(700)
                                        .withColor(ui::ThemeColor::onSurface()), w);
    // A long name is cut with an ellipsis at 160, and in a tight header it may shrink down to 24.
    name->setMaximumWidth(160);
    name->setMinimumWidth(24);
    col->addWidget(name);
    col->addWidget(label(userRoleLabel(user.role()), ui::ThemeTextStyle(&TextTheme::labelSmall).withColor(muted), w));
    row->addLayout(col);
    auto* chevron = new ui::Icon(QStringLiteral("keyboard_arrow_down_rounded"), 20, muted, w);
    row->addWidget(chevron);
    return w;
}

}  // namespace

// The content is built before the base class exists, so it cannot get this button as its parent
// here.
ProfileChip::ProfileChip(const AppUser& user, QWidget* parent) : ProfileMenuButton(user, chipContent(user), parent) {
    setCornerRadius(24);
}

// ---- Sign-out

namespace {

// A button of the sign-out dialog, either filled with white text or outlined with text in the
// theme's colour.
class DialogButton final : public ui::Tappable {
public:
    DialogButton(const QString& text, bool filled, bool danger, std::function<void()> onTap, QWidget* parent)
        : ui::Tappable(parent), filled_(filled), danger_(danger) {
        setFixedHeight(46);
        setCornerRadius(12);
        setAccessibleName(text);
        if (filled) setFeedbackColor(Qt::white);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 0);
        auto* l = label(text, ui::ThemeTextStyle(&TextTheme::labelLarge).withWeight(700)
                                  .withColor(filled ? ui::ThemeColor(Qt::white) : ui::ThemeColor::onSurface()), this);
        l->setAlignment(Qt::AlignCenter);
        row->addWidget(l);
        setOnTap(std::move(onTap));
    }

protected:
    void paintContent(QPainter& p) override {
        // Half a pixel in, so the 1 pixel outline lies fully inside the button; the filled form
        // uses the same shape, and the two match in size.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (filled_) ui::paintRoundedRect(p, r, 12, danger_ ? palette::red : palette::accent);
        else ui::paintRoundedRect(p, r, 12, Qt::NoBrush, currentTheme().colors.outline, 1);
    }

private:
    bool filled_;
    // Chooses red over the accent for a filled button; an outlined one looks the same either way.
    bool danger_;
};

// The upgrade card's full-width white button.
class WhiteButton final : public ui::Tappable {
public:
    WhiteButton(const QString& text, std::function<void()> onTap, QWidget* parent) : ui::Tappable(parent) {
        setFixedHeight(36);
        setCornerRadius(10);
        setAccessibleName(text);
        // The accent colour, because white feedback would not show on the white fill.
        setFeedbackColor(palette::accent);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 0, 8, 0);
        auto* l = label(text, ui::ThemeTextStyle(&TextTheme::labelLarge).withWeight(700)
                                  .withColor(ui::ThemeColor(palette::accent)), this);
        l->setAlignment(Qt::AlignCenter);
        row->addWidget(l);
        setOnTap(std::move(onTap));
    }

protected:
    void paintContent(QPainter& p) override { ui::paintRoundedRect(p, QRectF(rect()), 10, Qt::white); }
};

// The question before signing out. Cancel closes the dialog by itself, but Sign Out just calls
// onConfirm, so the callback has to do the closing.
class LogoutDialog final : public QWidget {
public:
    explicit LogoutDialog(std::function<void()> onConfirm) {
        setMaximumWidth(380);
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(24, 28, 24, 24);
        col->setSpacing(0);
        auto* badge = new QWidget(this);
        badge->setFixedSize(64, 64);
        // The badge is a plain QWidget; its circle and icon are painted from eventFilter() below,
        // which spares a class of its own.
        badge->installEventFilter(this);
        badge_ = badge;
        col->addWidget(badge, 0, Qt::AlignHCenter);
        col->addSpacing(18);
        auto* title = new ui::Label(QStringLiteral("Sign out?"),
                                    ui::ThemeTextStyle(&TextTheme::titleLarge).withWeight(800), this);
        title->setAlignment(Qt::AlignCenter);
        col->addWidget(title);
        col->addSpacing(10);
        auto* text = new ui::Label(
            QStringLiteral("You'll be signed out of your Quorvin account on this device. You can sign back in anytime."),
            ui::ThemeTextStyle(&TextTheme::bodyMedium).withColor(muted).withHeight(1.5), this);
        text->setAlignment(Qt::AlignCenter);
        col->addWidget(text);
        col->addSpacing(24);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new DialogButton(QStringLiteral("Cancel"), false, false,
                                        [this] { ui::Modal::closeWith(this); }, this), 1);
        row->addWidget(new DialogButton(QStringLiteral("Sign Out"), true, true, std::move(onConfirm), this), 1);
        col->addLayout(row);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // Painting on the badge is allowed here because its own paint event is being delivered at
        // this moment.
        if (o == badge_ && e->type() == QEvent::Paint) {
            QPainter p(badge_);
            p.setRenderHint(QPainter::Antialiasing);
            QColor pale = palette::red;
            pale.setAlphaF(0.12f);
            p.setPen(Qt::NoPen);
            p.setBrush(pale);
            p.drawEllipse(QRectF(badge_->rect()));
            ui::paintIcon(p, QRectF(badge_->rect()), QStringLiteral("logout_rounded"), 30, palette::red);
        }
        // False lets the event go on to the badge; a plain QWidget paints nothing in its
        // paintEvent(), so the drawing stays.
        return false;
    }

private:
    QWidget* badge_ = nullptr;
};

}  // namespace

void showLogoutDialog(QWidget* context) {
    // The router is taken now, before the dialog opens, for the confirm.
    QPointer<Router> router = &Router::instance();
    ui::OverlayHost* host = ui::OverlayHost::of(context);
    // Without an overlay host there is nowhere to show the dialog, and the user stays signed in.
    if (!host) return;
    // The confirm callback has to be made before the dialog it closes. Both share this holder,
    // which is filled once the dialog exists and reads null if the dialog is gone.
    auto shown = std::make_shared<QPointer<QWidget>>();
    auto* dialog = new LogoutDialog([shown, router] {
        // The dialog closes before signOut() changes the route away from the page beneath it. The
        // router is checked as well, since it may have gone while the dialog was open.
        if (*shown) ui::Modal::closeWith(*shown);
        if (router) signOut(*router);
    });
    *shown = dialog;
    ui::DialogOptions options;
    options.maxWidth = 380;
    options.accessibleName = QStringLiteral("Sign out?");
    host->showDialog(dialog, options);
}

void signOut(Router& router) {
    // Storage is cleared at once and the logout carries the token it had
    // (AuthService::logout); the server is not waited for.
    AuthService().logout();
    // The session ends before the route changes, so the sign-in page opens with the user already
    // signed out.
    SessionCubit::instance().signOut();
    router.go(QStringLiteral("/sign-in"));
}

// ---- UpgradeCard

UpgradeCard::UpgradeCard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("upgradeCard"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* crown = new ui::Icon(QStringLiteral("workspace_premium_rounded"), 20, ui::ThemeColor(palette::crown), this);
    row->addWidget(crown, 0, Qt::AlignTop);
    // White in both themes, because the card paints its own gradient and does not take the theme's
    // surface.
    auto* title = new ui::Label(QStringLiteral("Upgrade to Premium"),
                                ui::ThemeTextStyle(&TextTheme::labelLarge).withWeight(800).withColor(Qt::white), this);
    row->addWidget(title, 1);
    col->addLayout(row);
    col->addWidget(new ui::Label(QStringLiteral("Unlock all features"),
                                 ui::ThemeTextStyle(&TextTheme::bodySmall).withColor(ui::ThemeColor(QColor(255, 255, 255, 220))),
                                 this));
    col->addSpacing(6);
    // Leads to the same route as the menu's Subscription entry, but calls the router directly.
    col->addWidget(new WhiteButton(QStringLiteral("Upgrade Now"),
                                   [] { Router::instance().go(QStringLiteral("/subscription")); }, this));
}

void UpgradeCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    // Painted under the children across the whole widget, from the top left corner to the bottom
    // right; the layout's margins of 16 keep the content clear of the rounded corners.
    ui::paintRoundedRect(p, r, 16, ui::linearGradient(r, palette::heroStart, palette::violet, ui::topLeft, ui::bottomRight));
}

}  // namespace shell
