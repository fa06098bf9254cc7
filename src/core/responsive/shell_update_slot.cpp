#include "core/responsive/shell_update_slot.h"

#include "core/app/quorvin_app.h"

#include <QWidget>

std::shared_ptr<ShellUpdateSlot> ShellUpdateSlot::createDefault() { return std::make_shared<ShellUpdateSlot>(); }

ShellUpdateSlot& ShellUpdateSlot::instance() { return QuorvinApp::current().get<ShellUpdateSlot>(); }

void ShellUpdateSlot::startCheck() {}

QWidget* ShellUpdateSlot::createBanner(QWidget* parent) {
    auto* banner = new QWidget(parent);
    banner->setFixedHeight(0);
    return banner;
}
