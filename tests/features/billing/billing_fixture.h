/*
 * Opens the My classes page in its own window against a scripted backend, for the billing tests.
 * The constructor taking a reply scripts the entitlements and the plan list and opens at once; the
 * default one leaves scripting and open() to the test. Replies have to be in place before open(),
 * since the page loads its classes by itself. driver() then gives access to the shown window.
 */
#pragma once

#include "features/billing/presentation/pages/my_classes_page.h"
#include "support/backend_client.h"
#include "support/screen_driver.h"
#include "support/test_backend.h"
#include "support/test_scope.h"

#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace quorvin::test {

// The reply of GET "/billing/me" (and the "entitlements" of a class change).
inline BackendJson entitlementsJson(const std::vector<std::string>& grades, int allowed, bool canAdd,
                                    const std::string& slug = "free", const std::string& name = "Free") {
    // Starts as an array, so that no grades still gives an empty list.
    BackendJson codes = BackendJson::array();
    for (const std::string& g : grades) codes.push_back(g);
    // grades_used is counted from the list, but the allowance and canAdd are taken as given, so a
    // test can describe 3 classes of 1.
    return {{"plan", {{"slug", slug}, {"name", name}}},
            {"grades", codes},
            {"grades_used", grades.size()},
            {"grades_allowed", allowed},
            {"can_add_grade", canAdd}};
}

// The My classes screen in a window of its own, against the test backend.
struct MyClassesScreen {
    // Members are destroyed in reverse order: the window and its page go first, while the backend
    // and scope still exist.
    TestScope scope;
    TestBackend backend;
    std::unique_ptr<QWidget> window;
    // Owned by the window through its layout; a test that deletes the page has to set this again.
    MyClassesPage* page = nullptr;

    explicit MyClassesScreen(const BackendJson& me, int width = 1100) {
        useBackend(scope, backend);
        backend.reply("GET", "/billing/me", Reply::json(me));
        backend.reply("GET", "/billing/plans",
                      Reply::json({{"plans",
                                    {{{"slug", "free"}, {"name", "Free"}, {"price_cents", 0}, {"grades", 1}},
                                     {{"slug", "plus"}, {"name", "Teacher Plus"}, {"price_cents", 1250},
                                      {"interval", "month"}, {"grades", 1}},
                                     {{"slug", "pro"}, {"name", "Teacher Pro"}, {"price_cents", 12000},
                                      {"interval", "year"}, {"grades", -1}}}}}));
        open(width);
    }
    // Only the scope and backend; the caller scripts the replies and opens.
    MyClassesScreen() { useBackend(scope, backend); }

    void open(int width = 1100) {
        window = std::make_unique<QWidget>();
        auto* box = new QVBoxLayout(window.get());
        box->setContentsMargins(0, 0, 0, 0);
        page = new MyClassesPage;
        box->addWidget(page);
        window->resize(width, 860);
        window->show();
    }
    // Takes the window as it is now, so call it after open().
    ScreenDriver driver() { return ScreenDriver(window.get(), &backend); }
};

}  // namespace quorvin::test
