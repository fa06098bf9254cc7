#include "features/admin/presentation/pages/admin_users_page.h"
#include "features/school/presentation/pages/school_erp_page.h"
#include "../school/school_erp_fixture.h"
#include "support/backend_client.h"
#include "support/page_window.h"
#include "support/test_backend.h"
#include "support/test_registry.h"
#include "support/test_scope.h"
#include "support/widget_births.h"

#include <QPointer>
#include <QResizeEvent>
#include <QtTest>

#include <map>
#include <memory>
#include <set>

using namespace quorvin::test;

namespace {

// How often each widget of one window is resized while the window takes one
// new width. Widgets made during the change (a form rebuilt for the width)
// are not counted: their first placing is not a relayout.
class ResizeLog final : public QObject {
public:
    explicit ResizeLog(QWidget* window) : window_(window) {
        for (QWidget* w : window->findChildren<QWidget*>()) {
            before_.insert(w);
            connect(w, &QObject::destroyed, this, [this, w] { before_.erase(static_cast<QWidget*>(w)); });
        }
    }
    std::map<QWidget*, int> resizes;

    // The widget resized most often, and how often.
    std::pair<QWidget*, int> most() const {
        std::pair<QWidget*, int> best{nullptr, 0};
        for (const auto& [w, n] : resizes)
            if (n > best.second) best = {w, n};
        return best;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (w->window() != window_ || !before_.count(w)) return false;
        if (e->type() == QEvent::Resize) ++resizes[w];
        return false;
    }

private:
    QWidget* window_;
    std::set<QWidget*> before_;
};

QString describe(QWidget* w) {
    QStringList chain;
    for (QWidget* p = w; p && chain.size() < 6; p = p->parentWidget())
        chain << QString::fromLatin1(p->metaObject()->className());
    return chain.join(QStringLiteral(" < "));
}

// Takes the window from one width to the next, each step laid out, and
// fails where a widget that was there already is resized more than once in
// one step: one new width is one layout pass.
void stepThrough(QWidget& window, const QList<int>& widths) {
    for (int width : widths) {
        ResizeLog log(&window);
        qApp->installEventFilter(&log);
        window.resize(width, window.height());
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&log);
        const auto [w, n] = log.most();
        QVERIFY2(n <= 1, qPrintable(QStringLiteral("%1 resizes of %2 at %3 px").arg(n).arg(describe(w)).arg(width)));
    }
}

// The whole window resized, widgets made during the change too, each
// counted once the change is over if it still shows (rows being replaced are
// not): a width is one layout pass. Where the change made widgets (the form
// switched: cards and rows, the page's own forms) the widgets above them may
// be placed a second time, for the new form's height; never once per part
// of it.
class WindowResizeLog final : public QObject {
public:
    explicit WindowResizeLog(QWidget* window) : window_(window) {}
    // The widget shown now that was resized most often, and how often.
    std::pair<QWidget*, int> most() const {
        std::pair<QWidget*, int> best{nullptr, 0};
        for (const auto& [w, entry] : resizes_)
            if (entry.first && entry.first->isVisible() && entry.second > best.second) best = {entry.first, entry.second};
        return best;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Resize || !o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (w->window() != window_) return false;
        auto& entry = resizes_[w];
        // A widget made where a deleted one was is another widget.
        if (entry.first != w) entry = {w, 0};
        ++entry.second;
        return false;
    }

private:
    QWidget* window_;
    std::map<QWidget*, std::pair<QPointer<QWidget>, int>> resizes_;
};

// The width swept as the router benchmark sweeps it, twice (the second time
// from the widest straight to the narrowest).
void sweep(QWidget& window) {
    for (int round = 0; round < 2; ++round) {
        for (int width = 420; width <= 1920; width += 40) {
            WidgetBirths births(&window);
            WindowResizeLog log(&window);
            qApp->installEventFilter(&log);
            window.resize(width, window.height());
            QCoreApplication::processEvents();
            qApp->removeEventFilter(&log);
            const int allowed = births.count() > 0 ? 2 : 1;
            const auto [w, n] = log.most();
            QVERIFY2(n <= allowed, qPrintable(QStringLiteral("%1 resizes of %2 at %3 px (%4 widgets made)")
                                                  .arg(n)
                                                  .arg(describe(w))
                                                  .arg(width)
                                                  .arg(births.count())));
        }
    }
}

// Widths that change no form of either page, and the page padding's step
// at 900 px crossed both ways.
const QList<int> kWidths{1440, 1400, 1240, 1280, 940, 900, 860, 900, 1000};

BackendJson account(int id, const std::string& name, const std::string& role) {
    return {{"id", id}, {"name", name}, {"email", name + "@quorvin.test"}, {"role", role}, {"status", "active"},
            {"created_at", "2026-03-05T14:05:00.000000Z"}};
}

// Twelve users: enough rows to fill a page, as cards and as rows.
void serveTwelveUsers(TestBackend& backend) {
    BackendJson users = BackendJson::array();
    for (int i = 0; i < 12; ++i) users.push_back(account(100 + i, "User " + std::to_string(i), i % 2 ? "teacher" : "student"));
    backend.reply("GET", "/admin/users",
                  Reply::json({{"users", users}, {"counts", {{"total", 12}, {"active", 12}, {"suspended", 0}, {"banned", 0}}}}));
}

// The users page over twelve users: enough rows to fill a page, as cards and as rows.
struct AdminUsersScreen {
    TestScope scope;
    TestBackend backend;
    AdminUsersPage* page = nullptr;
    std::unique_ptr<PageWindow> window;
    AdminUsersScreen() {
        useBackend(scope, backend);
        serveTwelveUsers(backend);
        page = new AdminUsersPage;
        window = std::make_unique<PageWindow>(page, 1440);
    }
    bool settled() {
        if (!QTest::qWaitFor([this] { return !page->isLoading(); })) return false;
        QCoreApplication::processEvents();
        return true;
    }
};

}  // namespace

class TestRelayoutPerWidth : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theAdminUsersPageRelayoutsOncePerWidth() {
        AdminUsersScreen s;
        QVERIFY(s.settled());
        stepThrough(s.window->window(), kWidths);
    }

    void theAdminUsersPageRelayoutsOnceAcrossTheSweep() {
        AdminUsersScreen s;
        QVERIFY(s.settled());
        sweep(s.window->window());
    }

    void theSchoolErpPageRelayoutsOnceAcrossTheSweep() {
        ErpHarness h;
        h.open(1440);
        h.window.show();
        QVERIFY(h.settled());
        QCoreApplication::processEvents();
        sweep(h.window);
    }

    void theSchoolErpPageRelayoutsOncePerWidth() {
        ErpHarness h;
        h.open(1440);
        h.window.show();
        QVERIFY(h.settled());
        QCoreApplication::processEvents();
        stepThrough(h.window, kWidths);
    }
};

QUORVIN_TEST(TestRelayoutPerWidth)
#include "test_relayout_per_width.moc"
