#pragma once

#include "core/ui/overlay_host.h"
#include "features/marketplace/presentation/pages/marketplace_page.h"
#include "support/backend_client.h"
#include "support/screen_driver.h"
#include "support/snack_reader.h"
#include "support/test_backend.h"
#include "support/test_scope.h"

#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <string>

namespace quorvin::test {

// A resource as the server lists it; `extra` members are added or replace.
inline BackendJson resourceJson(const std::string& slug, const BackendJson& extra = BackendJson::object()) {
    BackendJson r = {{"slug", slug},          {"title", "Title of " + slug}, {"type", "worksheet"},
                     {"price_cents", 499},    {"is_free", false},            {"seller", "Ama Mensah"},
                     {"rating_avg", 4.5},     {"rating_count", 2},           {"sales_count", 12}};
    for (auto it = extra.begin(); it != extra.end(); ++it) r[it.key()] = it.value();
    return r;
}

// The marketplace screen in a window of its own, against the test backend
// (the live counters get an empty list).
struct MarketplaceScreen {
    TestScope scope;
    TestBackend backend;
    std::unique_ptr<QWidget> window;
    MarketplacePage* page = nullptr;

    MarketplaceScreen() {
        useBackend(scope, backend);
        backend.reply("GET", "/me/dashboard", Reply::json({{"stats", BackendJson::array()}}));
    }
    void open(int width = 1200) {
        window = std::make_unique<QWidget>();
        auto* box = new QVBoxLayout(window.get());
        box->setContentsMargins(0, 0, 0, 0);
        page = new MarketplacePage;
        box->addWidget(page);
        window->resize(width, 900);
        window->show();
    }
    ScreenDriver driver() { return ScreenDriver(window.get(), &backend); }
    ui::Modal* modal() const { return ui::OverlayHost::of(window.get())->topModal(); }
    QString snack() const { return shownSnackText(window.get()); }
};

}  // namespace quorvin::test
