#pragma once

#include <memory>

class QWidget;

// Where the self-update meets the shell: each shell that is created starts one
// update check (UpdateService::check), and shows the update banner
// (UpdateBanner) above its page. Tests of the shell may provide their own.
class ShellUpdateSlot {
public:
    virtual ~ShellUpdateSlot() = default;
    static std::shared_ptr<ShellUpdateSlot> createDefault();
    static ShellUpdateSlot& instance();

    // Called once by every new shell, without waiting.
    virtual void startCheck();
    // The banner shown above the page in every form (kept across forms).
    virtual QWidget* createBanner(QWidget* parent);
};
