/*
 * Rebuilds a scrolling column whenever the page's width crosses the wide limit, while registered
 * widgets survive. Width reports enter through onWidth(), which calls rebuild() only if the mode
 * differs; the initial -1 matches neither, so the first usable report always builds. A kept widget
 * moves from the hidden parking widget into the column through place(), and back before the next
 * rebuild.
 */
#include "features/dashboard/presentation/pages/role_dashboard_frame.h"

#include "core/responsive/responsive_helper.h"
#include "core/ui/shadow_caster.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

void followWindowWidth(DashColumnsGrid* grid, std::function<std::pair<int, double>(int)> rule) {
    new WidthWatcher(grid, WidthOf::window, [grid, rule = std::move(rule)](int w) {
        const auto [columns, aspect] = rule(w);
        grid->setColumns(columns, aspect);
    });
}

RoleDashboardFrame::RoleDashboardFrame(QWidget* parent) : QWidget(parent) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    scroll_ = dashScrollArea(new QWidget, this);
    root->addWidget(scroll_);
    // Kept widgets wait here, hidden, while a layout is rebuilt.
    parking_ = new QWidget(this);
    parking_->hide();
    dash::followTheme(this);
}

void RoleDashboardFrame::start() {
    new WidthWatcher(this, WidthOf::self, [this](int w) { onWidth(w); });
}

void RoleDashboardFrame::onWidth(int width) {
    // Before the page has been given a size its width means nothing.
    if (!testAttribute(Qt::WA_Resized) && !isVisible()) return;
    const bool wide = width >= wideFrom;
    if (mode_ != int(wide)) rebuild(wide);
    widthChanged(width);
}

void RoleDashboardFrame::keep(QWidget* widget) {
    kept_.append(widget);
    widget->setParent(parking_);
}

void RoleDashboardFrame::place(QWidget* kept, QVBoxLayout* column) {
    // Read before the move, because changing a widget's parent hides it.
    const bool shown = !kept->isHidden();
    column->addWidget(kept);
    kept->setVisible(shown);
}

void RoleDashboardFrame::rebuild(bool wide) {
    mode_ = int(wide);
    // Park what must survive before the old column goes.
    for (const QPointer<QWidget>& w : kept_) {
        // The pointer turns null if the widget was destroyed elsewhere.
        if (!w) continue;
        const bool shown = !w->isHidden();
        w->setParent(parking_);
        w->setVisible(shown);
    }
    auto* content = new QWidget;
    ui::markShadowHost(content);
    auto* column = new QVBoxLayout(content);
    const int pad = paddingFor(wide);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(0);
    // Runs before the old column is deleted, so a subclass can redirect its pointers while the old
    // widgets still exist.
    build(wide, column);
    column->addStretch(1);
    content_ = content;
    delete scroll_->takeWidget();
    scroll_->setWidget(content);
    // Has to follow setWidget(), which switches the fill on and would cover the background painted
    // by the page.
    content->setAutoFillBackground(false);
}

void RoleDashboardFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintDashPageBackground(p, rect());
}
