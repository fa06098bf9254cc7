#pragma once

#include "core/responsive/responsive_helper.h"

#include <QPointer>
#include <QWidget>

#include <initializer_list>

struct Nav;
class WidthWatcher;
class QBoxLayout;

namespace shell {
class AiPanel;
class DesktopSidebar;
class GlobalHeader;
class MobileBottomBar;
class MobileTopBar;
class VerticalRule;
}  // namespace shell

// The frame around every signed-in screen. The router's shell route builds it
// around its nested navigator (`child`), which stays while the shell's pages
// change. By the window's width it lays itself out as desktop (sidebar, header,
// the teacher's copilot panel), tablet (icon sidebar, the panel from 960 wide)
// or mobile (top bar, bottom bar, drawer). It lays itself out again on every
// change of the session and of the window's size.
class ResponsiveScaffold : public QWidget {
    Q_OBJECT
public:
    static constexpr int aiPanelDesktopWidth = 360;
    static constexpr int aiPanelTabletWidth = 320;
    static constexpr int aiPanelTabletFrom = 960;

    explicit ResponsiveScaffold(QWidget* child, QWidget* parent = nullptr);
    ~ResponsiveScaffold() override;

    QWidget* child() const { return child_; }
    DeviceType form() const { return form_; }
    bool aiOpen() const { return aiOpen_; }
    // The parts shown now (null when the form has none).
    shell::DesktopSidebar* sidebar() const { return sidebar_; }
    shell::AiPanel* aiPanel() const { return aiPanel_; }
    shell::MobileBottomBar* bottomBar() const { return bottomBar_; }

    // The header's toggles.
    void toggleSidebar();
    void toggleAi();
    // Follows a navigation entry: its route, or the "coming soon" note.
    void go(const Nav& nav);
    // Opens the mobile drawer.
    void openDrawer();

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    QList<QWidget*> tabOrder() const;
    void layOut();
    void showParts(std::initializer_list<QWidget*> parts);
    void buildForm(DeviceType form);
    void updateAiPanel();
    void updateLocation();

    QPointer<QWidget> child_;
    QWidget* banner_ = nullptr;
    WidthWatcher* width_ = nullptr;
    DeviceType form_ = DeviceType::desktop;
    bool built_ = false;
    bool sidebarExpanded_ = true;
    bool aiOpen_ = true;

    QBoxLayout* row_ = nullptr;     // desktop and tablet: sidebar | centre | panel
    QBoxLayout* centre_ = nullptr;  // header, banner, page (the mobile form's column)
    shell::DesktopSidebar* sidebar_ = nullptr;
    shell::VerticalRule* sidebarRule_ = nullptr;
    shell::GlobalHeader* header_ = nullptr;
    shell::VerticalRule* panelRule_ = nullptr;
    shell::AiPanel* aiPanel_ = nullptr;
    shell::MobileTopBar* topBar_ = nullptr;
    shell::MobileBottomBar* bottomBar_ = nullptr;
};
