/*
 * Shows the sheet where a user picks a paid class plan and is sent to the browser to pay.
 * UpgradeSheet starts loading the plans as it is built, keeps the priced ones and makes one
 * PlanRow for each; a tap on a row's button runs subscribe(), which asks for a checkout and opens
 * the address that comes back. apply() brings the visible parts in line with the load state and
 * the checkouts still pending, so it has to run after either changes. Pending checkouts are looked
 * up by plan slug outside the sheet, which is how they outlast it.
 */
#include "features/billing/presentation/widgets/upgrade_sheet.h"

#include "core/network/list_load.h"
#include "core/services/pending_requests.h"
#include "core/ui/changes.h"
#include "core/ui/external_url.h"
#include "core/ui/label.h"
#include "core/ui/overlay_host.h"
#include "features/admin/presentation/widgets/admin_controls.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "features/dashboard/presentation/widgets/dash_sheets.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Replaces the error's own message when a checkout fails with status 502; other API errors are
// shown in their own words.
const QString kNotConfigured =
    QStringLiteral("Payments aren\u2019t configured yet \u2014 an admin must add a Paystack/Stripe key.");

// A negative count means no limit: -1 gives "Unlimited classes", while 3 gives "3 classes".
QString classesText(qint64 grades) {
    return grades < 0 ? QStringLiteral("Unlimited classes") : QString::number(grades) + QStringLiteral(" classes");
}

// "Choose": 104 × 42, wider when the text scale needs it, so the word is never cut.
class ChooseButton final : public AuthGradientButton {
public:
    ChooseButton(const QString& plan, ui::Tappable::Action onChoose, QWidget* parent)
        : AuthGradientButton(QStringLiteral("Choose"), std::move(onChoose), false, false, parent) {
        setFixedHeight(42);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // Every row says "Choose": screen readers hear which plan.
        setAccessibleName(QStringLiteral("Choose ") + plan);
    }
    // The policy is Fixed, so a layout gives the button exactly this width: content that needs 90
    // still gets 104, content that needs 130 gets 130. The minimum is the same, which keeps a
    // narrow row from squeezing the word.
    QSize sizeHint() const override { return {std::max(104, layout()->sizeHint().width()), 42}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// One plan: a bordered box with the name, the classes, the price and "Choose".
class PlanRow final : public QWidget {
public:
    PlanRow(const PlanInfo& plan, ui::Tappable::Action onChoose, QWidget* parent = nullptr) : QWidget(parent) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 14, 14);
        row->setSpacing(12);
        // The name column alone has stretch, so it takes the width left over by the price and the
        // button.
        row->addWidget(dashColumn({dashLabel(plan.name(), dash::text(dash::type::itemTitle, 800)),
                                   dashLabel(classesText(plan.grades()), dash::text(dash::type::note, 400, dash::mutedColor()))},
                                  3),
                       1);
        row->addWidget(dashLabel(plan.priceLabel(), dash::text(dash::type::lead, 800), ui::Label::Overflow::Clip));
        choose_ = new ChooseButton(plan.name(), std::move(onChoose), this);
        row->addWidget(choose_);
        dash::followTheme(this);
    }
    AuthGradientButton* choose() const { return choose_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the outline inside the widget: at a width of 200 the box runs
        // from 0.5 to 199.5, where a line drawn on the bare edge would be half cut off.
        dash::paintBox(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, Qt::NoBrush, dash::divider(currentTheme()));
    }

private:
    AuthGradientButton* choose_;
};

class UpgradeSheet final : public QWidget {
public:
    explicit UpgradeSheet(const BillingService& service) : service_(service) {
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(22, 18, 22, 22);
        col->setSpacing(0);
        col->addWidget(dash::sheetHandle(this));
        col->addSpacing(18);
        col->addWidget(dashLabel(QStringLiteral("Upgrade to add more classes"), dash::text(dash::type::sheetTitle, 800), ui::Label::Overflow::Wrap, this));
        col->addSpacing(6);
        col->addWidget(dashLabel(QStringLiteral("Your free plan covers one class. Pick a plan to teach more."),
                                 dash::text(dash::type::body, 400, dash::mutedColor()), ui::Label::Overflow::Wrap, this));
        col->addSpacing(18);
        progress_ = dash::progressBlock(8, 8, this);
        col->addWidget(progress_);
        // A failed read says so with "Retry": no rows would read as no plans.
        failed_ = new AdminErrorCard([this] { load(); }, this);
        col->addWidget(failed_);
        rows_ = new QWidget(this);
        auto* rowsCol = new QVBoxLayout(rows_);
        rowsCol->setContentsMargins(0, 0, 0, 0);
        rowsCol->setSpacing(0);
        col->addWidget(rows_);
        // A checkout started from an earlier opening of this sheet keeps its
        // plan's button waiting until it has ended.
        connect(&PendingRequests::instance(), &PendingRequests::ended, this, [this] { apply(); });
        apply();
        load();
    }

private:
    // Runs once from the constructor and again from "Retry". The first apply() shows the progress
    // block straight away, the one in the answer swaps it for the rows or the error card.
    void load() {
        const int number = load_.begin();
        apply();
        service_.plans(this, [this, number](Result<QList<PlanInfo>> r) {
            // An answer that finish() turns down belongs to an overtaken load and must touch
            // neither the plans nor the rows.
            if (!load_.finish(number, r)) return;
            if (r.ok()) {
                for (const PlanInfo& p : r.value())
                    if (p.priceCents() > 0) plans_ << p;
                buildRows();
            }
            apply();
        });
    }

    // Appends to the rows without clearing earlier ones, so it counts on starting from an empty
    // list. The action captures its own copy of the plan and does not depend on plans_ staying
    // put.
    void buildRows() {
        auto* col = static_cast<QVBoxLayout*>(rows_->layout());
        for (const PlanInfo& plan : plans_) {
            auto* row = new PlanRow(plan, [this, plan] { subscribe(plan); }, rows_);
            col->addWidget(row);
            col->addSpacing(12);
            buttons_ << row->choose();
        }
    }

    void apply() {
        progress_->setVisible(load_.isLoading());
        failed_->setVisible(load_.hasFailed());
        if (load_.hasFailed()) failed_->setMessage(*load_.error());
        rows_->setVisible(load_.isLoaded());
        // Button i belongs to plan i: buildRows() fills buttons_ in the order of plans_, and that
        // pairing must hold. The pending state is asked for afresh each time, so a checkout begun
        // elsewhere shows too.
        for (int i = 0; i < buttons_.size(); ++i) buttons_[i]->setLoading(BillingService::checkoutPending(plans_[i].slug()));
        // Comes last, once it is settled which parts are visible, because hiding a widget that has
        // the focus moves the focus away.
        dash::keepFocusInModal(this);
    }

    void subscribe(const PlanInfo& plan) {
        const QString slug = plan.slug();
        // Each plan's own checkout is inert while it runs, also one started
        // before this sheet was opened; other plans stay live.
        // A checkout answered after the sheet has closed is dropped: no
        // payment page opens that the user is no longer waiting for.
        ChangeNotice notice;
        notice.dropWhenGone = true;
        const bool sent = runChange<QString>(
            this, notice, [&](Callback<QString> done) { return service_.checkout(slug, nullptr, std::move(done)); },
            [this](Result<QString> r) {
                if (r.ok()) {
                    // The sheet closes only when there is an address and the browser took it.
                    // Otherwise control falls through to apply() and the sheet stays open for
                    // another try.
                    if (!r.value().isEmpty() && openExternalUrl(r.value(), this)) {
                        ui::Modal::closeWith(this);
                        return;
                    }
                } else if (const ApiException* e = r.apiError()) {
                    ui::SnackOptions red;
                    red.background = palette::red;
                    ui::OverlayHost::of(this)->showSnack(e->statusCode == 502 ? kNotConfigured : e->message, red);
                }
                apply();
            });
        // Shows the tapped plan's button as waiting now, without holding on for the answer; a
        // request that was not sent changes nothing to show.
        if (sent) apply();
    }

    // A copy, so the sheet does not depend on the caller's service object living on.
    BillingService service_;
    QList<PlanInfo> plans_;
    ListLoad load_;
    QWidget* progress_;
    AdminErrorCard* failed_;
    QWidget* rows_;
    QList<AuthGradientButton*> buttons_;
};

}  // namespace

ui::Modal* showUpgradeSheet(QWidget* context, const BillingService& service) {
    // Building the sheet already starts the plan load, before the modal is shown.
    return dash::showSheet(context, dash::sheetScroll(new UpgradeSheet(service)),
                       QStringLiteral("Upgrade to add more classes"));
}
