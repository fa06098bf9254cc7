#include "core/responsive/responsive_scaffold.h"

#include "core/app/quorvin_app.h"
#include "core/responsive/copilot_panel.h"
#include "core/responsive/role_navigation.h"
#include "core/responsive/shell_parts.h"
#include "core/responsive/shell_update_slot.h"
#include "core/router/router.h"
#include "core/session/session_cubit.h"
#include "core/theme/theme_controller.h"
#include "core/ui/focus_keeper.h"
#include "core/ui/overlay_host.h"
#include "core/ui/reading_order.h"
#include "core/ui/snack_clearance.h"
#include "core/ui/ui_helpers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

QString shownLocation() {
    Router* router = QuorvinApp::current().find<Router>();
    return router ? router->matchedLocation() : QString();
}

void discard(QWidget*& w) {
    if (!w) return;
    // Focus inside a part that goes stays in the shell instead of jumping on.
    QWidget* focused = QApplication::focusWidget();
    if (focused && (focused == w || w->isAncestorOf(focused)) && w->parentWidget())
        w->parentWidget()->setFocus(Qt::OtherFocusReason);
    w->hide();
    w->deleteLater();
    w = nullptr;
}

template <class T>
void discard(T*& w) {
    QWidget* plain = w;
    discard(plain);
    w = nullptr;
}

}  // namespace

ResponsiveScaffold::ResponsiveScaffold(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    setObjectName(QStringLiteral("shell"));
    if (child_) child_->setParent(this);
    banner_ = ShellUpdateSlot::instance().createBanner(this);
    connect(&SessionCubit::instance(), &CubitBase::changed, this, [this] {
        built_ = false;
        layOut();
    });
    if (Router* router = QuorvinApp::current().find<Router>())
        connect(router, &Router::locationChanged, this, &ResponsiveScaffold::updateLocation);
    connect(&ThemeController::instance(), &ThemeController::changed, this, qOverload<>(&QWidget::update));
    // The form follows the window; until the shell is placed in one there is
    // nothing to measure.
    width_ = new WidthWatcher(this, WidthOf::window, [this](int) {
        if (parentWidget() || isVisible()) layOut();
    });
    // One update check for every shell that is made.
    ShellUpdateSlot::instance().startCheck();
}

ResponsiveScaffold::~ResponsiveScaffold() = default;

void ResponsiveScaffold::layOut() {
    const DeviceType form = ResponsiveHelper::getDeviceType(this);
    if (!built_ || form != form_) buildForm(form);
    updateAiPanel();
}

void ResponsiveScaffold::buildForm(DeviceType form) {
    form_ = form;
    built_ = true;
    delete layout();
    row_ = centre_ = nullptr;
    discard(sidebar_);
    discard(sidebarRule_);
    discard(header_);
    discard(panelRule_);
    discard(topBar_);
    discard(bottomBar_);

    const AppUser& user = SessionCubit::instance().state();
    const RoleNav& nav = navForRole(user.role());
    const QString location = shownLocation();
    auto go = [this](const Nav& n) { this->go(n); };

    if (form == DeviceType::mobile) {
        discard(aiPanel_);
        centre_ = new QVBoxLayout(this);
        centre_->setContentsMargins(0, 0, 0, 0);
        centre_->setSpacing(0);
        topBar_ = new shell::MobileTopBar(user, [this] { openDrawer(); }, this);
        centre_->addWidget(topBar_);
        centre_->addWidget(banner_);
        if (child_) centre_->addWidget(child_, 1);
        bottomBar_ = new shell::MobileBottomBar(nav.bottom, nav.fab, location, go,
                                                [] { Router::instance().go(QStringLiteral("/ai-studio")); }, this);
        centre_->addWidget(bottomBar_);
        ui::keepSnacksClear(bottomBar_);
        showParts({topBar_, bottomBar_});
        return;
    }

    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    // On tablet the sidebar shows icons only; the flag keeps its value.
    const bool expanded = form == DeviceType::desktop && sidebarExpanded_;
    sidebar_ = new shell::DesktopSidebar(expanded, nav.sidebar, user, location, go, this);
    ui::keepSnacksClear(sidebar_);
    row_->addWidget(sidebar_);
    sidebarRule_ = new shell::VerticalRule(this);
    row_->addWidget(sidebarRule_);
    centre_ = new QVBoxLayout;
    centre_->setSpacing(0);
    header_ = new shell::GlobalHeader(user, [this] { toggleSidebar(); }, [this] { toggleAi(); }, this);
    centre_->addWidget(header_);
    centre_->addWidget(banner_);
    if (child_) centre_->addWidget(child_, 1);
    row_->addLayout(centre_, 1);
    showParts({sidebar_, sidebarRule_, header_});
}

void ResponsiveScaffold::showParts(std::initializer_list<QWidget*> parts) {
    // A widget shown activates every layout above it: shown one by one, the
    // parts of a new form would lay the page out once for each. The form is
    // laid out once with the parts counted while still hidden, and they show
    // in place with the layout held (in place: what they show under the
    // pointer is what it is over).
    QLayout* form = layout();
    std::vector<std::pair<QWidget*, QSizePolicy>> policies;
    for (QWidget* w : parts) {
        policies.emplace_back(w, w->sizePolicy());
        QSizePolicy kept = w->sizePolicy();
        kept.setRetainSizeWhenHidden(true);
        w->setSizePolicy(kept);
    }
    if (isVisible()) form->activate();
    form->setEnabled(false);
    for (QWidget* w : parts) w->show();
    form->setEnabled(true);
    for (const auto& [w, policy] : policies) w->setSizePolicy(policy);
}

void ResponsiveScaffold::updateAiPanel() {
    const AppUser& user = SessionCubit::instance().state();
    const int windowWidth = ResponsiveHelper::windowWidth(this);
    const bool wideEnough = form_ == DeviceType::desktop ||
                            (form_ == DeviceType::tablet && windowWidth >= aiPanelTabletFrom);
    const bool show = row_ && aiOpen_ && user.role() == UserRole::teacher && wideEnough;
    if (!show) {
        // Closed or too narrow: the conversation goes with the panel.
        discard(aiPanel_);
        discard(panelRule_);
        return;
    }
    const double width = form_ == DeviceType::desktop ? aiPanelDesktopWidth : aiPanelTabletWidth;
    if (!aiPanel_) {
        // The panel's Close.
        aiPanel_ = new shell::AiPanel(user, [this] { aiOpen_ = false; updateAiPanel(); }, width, this);
        ui::keepSnacksClear(aiPanel_);
    }
    aiPanel_->setUser(user);
    aiPanel_->setPanelWidth(width);
    if (!panelRule_) panelRule_ = new shell::VerticalRule(this);
    if (row_->indexOf(panelRule_) < 0) row_->addWidget(panelRule_);
    if (row_->indexOf(aiPanel_) < 0) row_->addWidget(aiPanel_);
    panelRule_->show();
    aiPanel_->show();
}

void ResponsiveScaffold::updateLocation() {
    const QString location = shownLocation();
    if (sidebar_) sidebar_->setLocation(location);
    if (bottomBar_) bottomBar_->setLocation(location);
}

void ResponsiveScaffold::toggleSidebar() {
    if (form_ != DeviceType::desktop) return;
    sidebarExpanded_ = !sidebarExpanded_;
    const AppUser& user = SessionCubit::instance().state();
    if (sidebar_) sidebar_->setState(sidebarExpanded_, navForRole(user.role()).sidebar, user);
}

void ResponsiveScaffold::toggleAi() {
    aiOpen_ = !aiOpen_;
    updateAiPanel();
}

void ResponsiveScaffold::go(const Nav& nav) {
    if (nav.route) {
        Router::instance().go(*nav.route);
        return;
    }
    showSnack(this, comingSoonText(nav));
}

void ResponsiveScaffold::openDrawer() {
    ui::OverlayHost* host = ui::OverlayHost::of(this);
    if (!host) return;
    const AppUser& user = SessionCubit::instance().state();
    ui::DrawerOptions options;
    options.accessibleName = QStringLiteral("Navigation menu");
    host->showDrawer(new shell::AppDrawer(navForRole(user.role()).sidebar, user, shownLocation(),
                                          [this](const Nav& n) { go(n); }),
                     options);
}

void ResponsiveScaffold::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!built_) layOut();
}

void ResponsiveScaffold::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), currentTheme().scaffoldBackground);
}

// Tab order is reading order, on every screen and at every width: the header
// from its left end (on a phone, the top bar), then the sidebar, the update
// banner, the page, and last the copilot panel (on a phone, the bottom bar);
// after the last control the first comes again. The header and the sidebar go
// by where their controls stand; the page and the panel keep the order they
// set for themselves. Qt's own chain is the order widgets were made in, which
// a rebuilt header, sidebar or page would change.
QList<QWidget*> ResponsiveScaffold::tabOrder() const {
    const QList<QWidget*> parts{topBar_, header_, sidebar_, banner_, child_.data(), aiPanel_, bottomBar_};
    QList<QList<QWidget*>> inPart(parts.size());
    QWidget* window = this->window();
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!ui::takesKeyboardFocus(w) || !isAncestorOf(w)) continue;
        for (qsizetype i = 0; i < parts.size(); ++i)
            if (parts[i] && parts[i]->isAncestorOf(w)) {
                inPart[i] << w;
                break;
            }
    }
    QList<QWidget*> out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QList<QWidget*>& list = inPart[i];
        if (parts[i] == header_ || parts[i] == sidebar_ || parts[i] == topBar_ || parts[i] == bottomBar_)
            std::stable_sort(list.begin(), list.end(),
                             [window](QWidget* a, QWidget* b) { return ui::readsBefore(a, b, window); });
        out << list;
    }
    return out;
}

bool ResponsiveScaffold::focusNextPrevChild(bool next) {
    const QList<QWidget*> order = tabOrder();
    const qsizetype at = order.indexOf(QApplication::focusWidget());
    // From outside the shell's parts (nothing focused yet), Qt's chain leads in.
    if (at < 0) return QWidget::focusNextPrevChild(next);
    QWidget* to = order[(at + (next ? 1 : order.size() - 1)) % order.size()];
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    ui::bringIntoView(to);
    return true;
}
