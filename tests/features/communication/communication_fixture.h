/*
 * Sets up the communication centre for tests: the constructor connects the backend and timers,
 * open() builds the router and window and goes to the page, and the small readers then look at
 * what is shown. Call open() before any of those readers, because router and window are null until
 * then.
 */
#pragma once

#include "core/router/router.h"
#include "core/ui/overlay_host.h"
#include "features/communication/presentation/pages/chat_screen.h"
#include "features/communication/presentation/pages/communication_center_page.h"
#include "support/backend_client.h"
#include "support/screen_driver.h"
#include "support/snack_reader.h"
#include "support/test_backend.h"
#include "support/test_scope.h"

#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace quorvin::test {

// The communication centre on "/communication" inside a plain shell frame,
// with a router of its own, against the test backend.
struct CentreScreen {
    // Members are destroyed in reverse order, so the window and its pages go first, while the
    // router, timers, backend and scope still exist.
    TestScope scope;
    TestBackend backend;
    std::shared_ptr<ManualTimers> timers = std::make_shared<ManualTimers>();
    std::shared_ptr<Router> router;
    std::unique_ptr<QWidget> window;

    explicit CentreScreen(ApiClient::Options options = {}) {
        useBackend(scope, backend, options);
        // Provided before open() creates any page, so pages find these timers from the start.
        scope.provide<Timers>(timers);
    }
    void open(int width = 1100) {
        RouteTable t;
        t.shellChildren = {{QStringLiteral("/communication"), [] { return static_cast<QWidget*>(new CommunicationCenterPage); }}};
        t.shell = [](QWidget* navigator) {
            auto* frame = new QWidget;
            auto* l = new QVBoxLayout(frame);
            l->setContentsMargins(0, 0, 0, 0);
            l->addWidget(navigator);
            return frame;
        };
        router = std::make_shared<Router>(std::move(t), [](const QString&) { return std::nullopt; });
        // Turned off before the first go(), so tests need not wait for a page change to play out.
        router->setTransitionsEnabled(false);
        scope.provide<Router>(router);
        window = std::make_unique<QWidget>();
        auto* box = new QVBoxLayout(window.get());
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(router->createView(window.get()));
        window->resize(width, 860);
        window->show();
        router->go(QStringLiteral("/communication"));
    }
    ScreenDriver driver() { return ScreenDriver(window.get(), &backend); }
    // Null when the current page is not a chat, such as right after open().
    ChatScreen* chat() const { return qobject_cast<ChatScreen*>(router->currentPage()); }
    QString snack() const { return shownSnackText(window.get()); }
    ui::Modal* modal() const { return ui::OverlayHost::of(window.get())->topModal(); }
};

}  // namespace quorvin::test
