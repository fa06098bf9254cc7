/*
 * Forwards the shell's update hooks to UpdateService and UpdateBanner. The slot is looked up in
 * the current QuorvinApp, so a subclass provided there takes over both hooks.
 */
#include "core/responsive/shell_update_slot.h"

#include "core/app/quorvin_app.h"
#include "core/services/update_service.h"
#include "core/widgets/update_banner.h"

#include <QWidget>

std::shared_ptr<ShellUpdateSlot> ShellUpdateSlot::createDefault() { return std::make_shared<ShellUpdateSlot>(); }

ShellUpdateSlot& ShellUpdateSlot::instance() { return QuorvinApp::current().get<ShellUpdateSlot>(); }

void ShellUpdateSlot::startCheck() { UpdateService::instance().check(); }

QWidget* ShellUpdateSlot::createBanner(QWidget* parent) { return new UpdateBanner(parent); }
