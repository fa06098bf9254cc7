#include "features/classes/presentation/pages/classes_page.h"

#include "core/session/session_cubit.h"
#include "features/dashboard/presentation/widgets/dash_blocks.h"

#include <QVBoxLayout>

ClassesPage::ClassesPage(QWidget* parent) : DashScaffold({}, nullptr, parent) {
    // The frame's own action slot cannot come and go, so the action and its
    // gap stand first in the column and are shown by role.
    createClass_ = new DashActionButton(QStringLiteral("add_rounded"), QStringLiteral("Create Class"));
    actionGap_ = dashGap(18);
    empty_ = new DashMutedEmptyState(QStringLiteral("menu_book_outlined"), QString(), QString(), 60);
    column()->insertWidget(0, createClass_, 0, Qt::AlignRight);
    column()->insertWidget(1, actionGap_);
    column()->insertWidget(2, empty_);
    auto follow = [this] {
        state_.student = SessionCubit::instance().state().role() == UserRole::student;
        apply();
    };
    connect(&SessionCubit::instance(), &CubitBase::changed, this, follow);
    follow();
}

void ClassesPage::apply() {
    createClass_->setVisible(!state_.student);
    actionGap_->setVisible(!state_.student);
    if (state_.student)
        empty_->setTexts(QStringLiteral("No courses yet"), QStringLiteral("Enrol in a course to see it here."));
    else
        empty_->setTexts(QStringLiteral("No classes yet"), QStringLiteral("Create a class to get started."));
}
