#pragma once

#include "core/ui/tappable.h"

#include <QString>
#include <QWidget>

#include <vector>

class AppUser;
class Router;

// The account controls of the shell: the header's profile chip, the mobile
// avatar, the account menu both open, the sign-out dialog and the sidebar's
// upgrade card.
namespace shell {

struct MenuEntry {
    QString value;
    QString icon;
    QString label;
    bool danger = false;
};

// The entries of the account menu, top to bottom (the same for every role).
const std::vector<MenuEntry>& profileMenuEntries();
// What a chosen entry does: the first entry whose value matches; any other
// value does nothing.
void selectProfileMenuEntry(QWidget* context, const QString& value);

// The account menu: a popup below its anchor, 268 to 292 wide, whose head
// (avatar, name, e-mail, role) cannot be chosen.
class ProfileMenu : public QWidget {
    Q_OBJECT
public:
    // Opens the menu for `user` below `anchor`.
    static ProfileMenu* open(QWidget* anchor, const AppUser& user);
    // The menu open now, if any (tests).
    static ProfileMenu* current();
    // Chooses an entry as a click would.
    void choose(const QString& value);
    QStringList labels() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    ProfileMenu(QWidget* anchor, const AppUser& user);
    QWidget* anchor_;
    std::vector<ui::Tappable*> rows_;
};

// Opens the account menu from whatever it shows (the chip, or the avatar on
// mobile), with the tooltip "Account".
class ProfileMenuButton : public ui::Tappable {
    Q_OBJECT
public:
    ProfileMenuButton(const AppUser& user, QWidget* child, QWidget* parent = nullptr);
};

// The header's chip: avatar, name over the role label, chevron.
class ProfileChip : public ProfileMenuButton {
    Q_OBJECT
public:
    explicit ProfileChip(const AppUser& user, QWidget* parent = nullptr);
};

// Opens the sign-out confirmation over the window of `context`. The router is
// taken now, before the dialog opens.
void showLogoutDialog(QWidget* context);

// Ends the session on the client at once: clears the stored token and user,
// publishes the signed-out user, goes to "/sign-in", and tells the server
// with the token it had, without waiting for the answer.
void signOut(Router& router);

// The sidebar's card that leads to "/subscription".
class UpgradeCard : public QWidget {
    Q_OBJECT
public:
    explicit UpgradeCard(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

}  // namespace shell
