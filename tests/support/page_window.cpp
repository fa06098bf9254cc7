#include "support/page_window.h"

#include "core/router/app_router.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace quorvin::test {

PageWindow::PageWindow(QWidget* page, int width, int height) : page_(page) {
    auto* box = new QVBoxLayout(&window_);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(page_);
    window_.resize(width, height);
    window_.show();
    QCoreApplication::processEvents();
}

void PageWindow::resizeTo(int width) {
    window_.resize(width, window_.height());
    QCoreApplication::processEvents();
}

QRect PageWindow::inPage(const QWidget* w) const { return QRect(w->mapTo(page_, QPoint(0, 0)), w->size()); }

QWidget* buildShellRoute(const QString& path) {
    for (const RouteDef& r : appRouteTable().shellChildren)
        if (r.path == path) return r.build();
    return nullptr;
}

}  // namespace quorvin::test
