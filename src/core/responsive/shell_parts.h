#pragma once

#include "core/responsive/role_navigation.h"
#include "core/ui/tappable.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class AppUser;
class QBoxLayout;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

namespace ui {
class Icon;
class Label;
}  // namespace ui

// The pieces of the responsive shell. Each is drawn from the fields it was
// given; the shell rebuilds or updates them when the session, the window or
// the location changes.
namespace shell {

using NavTap = std::function<void(const Nav&)>;

// Animations of the shell (the sidebar's width, the bottom bar's selection)
// can be switched off for tests and benchmarks.
void setAnimationsEnabled(bool on);
bool animationsEnabled();

// Small rounded label: the "New" flag or a badge count.
class Pill : public QWidget {
    Q_OBJECT
public:
    Pill(const QString& text, bool onAccent, bool danger, QWidget* parent = nullptr);
    QString text() const { return text_; }
    void setOnAccent(bool onAccent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    bool onAccent_;
    bool danger_;
};

// Gradient circle with the user's initials.
class Avatar : public QWidget {
    Q_OBJECT
public:
    Avatar(const QString& initials, double size, QWidget* parent = nullptr);
    QString initials() const { return initials_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString initials_;
    double size_;
};

// Icon button with an optional red count at its top right corner.
class HeaderIcon : public ui::Tappable {
    Q_OBJECT
public:
    HeaderIcon(const QString& icon, const std::optional<QString>& badge, const QString& name,
               std::function<void()> onTap, QWidget* parent = nullptr);
    std::optional<QString> badge() const { return badge_; }
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintContent(QPainter& p) override;

private:
    QString icon_;
    std::optional<QString> badge_;
};

// One sidebar row.
class SidebarItem : public ui::Tappable {
    Q_OBJECT
public:
    SidebarItem(const Nav& nav, bool expanded, bool selected, NavTap onTap, QWidget* parent = nullptr);
    const Nav& nav() const { return nav_; }
    bool expanded() const { return expanded_; }
    void setSelectedItem(bool selected);

protected:
    void paintContent(QPainter& p) override;

private:
    void restyle();

    Nav nav_;
    bool expanded_;
    QImage look_;  // the selected look over the surface, while it may be copied
    QColor lookSurface_;
    ui::Icon* icon_ = nullptr;
    ui::Label* label_ = nullptr;
    std::vector<Pill*> pills_;
};

// The left navigation column of desktop and tablet: 264 wide expanded, 76
// collapsed, the change animated over 220 ms.
class DesktopSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int expandedWidth = 264;
    static constexpr int collapsedWidth = 76;
    static constexpr int animationMs = 220;

    DesktopSidebar(bool expanded, const std::vector<Nav>& items, const AppUser& user, const QString& location,
                   NavTap onTap, QWidget* parent = nullptr);
    bool expanded() const { return expanded_; }
    // Rebuilds the column for a new state (the width animates to its new value).
    void setState(bool expanded, const std::vector<Nav>& items, const AppUser& user);
    void setLocation(const QString& location);
    int targetWidth() const { return expanded_ ? expandedWidth : collapsedWidth; }
    std::vector<SidebarItem*> items() const;
    QWidget* upgradeCard() const { return upgradeCard_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rebuild(const std::vector<Nav>& items, bool showUpgrade);
    void animateWidth();

    bool expanded_;
    QString location_;
    NavTap onTap_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
    QWidget* upgradeCard_ = nullptr;
    std::vector<SidebarItem*> items_;
    QVariantAnimation* widthAnimation_ = nullptr;
};

// The header of desktop and tablet.
class GlobalHeader : public QWidget {
    Q_OBJECT
public:
    GlobalHeader(const AppUser& user, std::function<void()> onToggleSidebar, std::function<void()> onToggleAi,
                 QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The mobile form's top bar (60 high).
class MobileTopBar : public QWidget {
    Q_OBJECT
public:
    MobileTopBar(const AppUser& user, std::function<void()> onMenu, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// One bottom-bar entry: icon over label; the selection fades over 200 ms.
class BottomItem : public ui::Tappable {
    Q_OBJECT
public:
    BottomItem(const Nav& nav, bool selected, NavTap onTap, QWidget* parent = nullptr);
    const Nav& nav() const { return nav_; }
    void setSelectedItem(bool selected);

protected:
    void paintContent(QPainter& p) override;

private:
    void restyle();

    Nav nav_;
    double amount_;  // 0 unselected .. 1 selected
    QVariantAnimation* animation_ = nullptr;
    ui::Icon* icon_;
    ui::Label* label_;
};

// The mobile form's bottom navigation, with the teacher's centre button.
class MobileBottomBar : public QWidget {
    Q_OBJECT
public:
    MobileBottomBar(const std::vector<Nav>& items, bool fab, const QString& location, NavTap onTap,
                    std::function<void()> onFab, QWidget* parent = nullptr);
    void setLocation(const QString& location);
    std::vector<BottomItem*> items() const { return items_; }
    QWidget* fab() const { return fab_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::vector<BottomItem*> items_;
    QWidget* fab_ = nullptr;
};

// One drawer row.
class DrawerItem : public ui::Tappable {
    Q_OBJECT
public:
    DrawerItem(const Nav& nav, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
    const Nav& nav() const { return nav_; }

protected:
    void paintContent(QPainter& p) override;

private:
    Nav nav_;
};

// The slide-in drawer of the mobile form.
class AppDrawer : public QWidget {
    Q_OBJECT
public:
    AppDrawer(const std::vector<Nav>& items, const AppUser& user, const QString& location, NavTap onTap,
              QWidget* parent = nullptr);
    std::vector<DrawerItem*> items() const { return items_; }

private:
    std::vector<DrawerItem*> items_;
};

// A thin vertical rule between the columns (1 wide, a 0.5 line).
class VerticalRule : public QWidget {
    Q_OBJECT
public:
    explicit VerticalRule(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// A horizontal rule across the width, a 0.5 line in the middle of `height`.
class HorizontalRule : public QWidget {
    Q_OBJECT
public:
    explicit HorizontalRule(int height = 1, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// A scroll area that shows what is behind it.
void transparent(QScrollArea* scroll);

// An entry is selected when it has a route equal to the matched location.
bool isSelected(const Nav& nav, const QString& location);

}  // namespace shell
