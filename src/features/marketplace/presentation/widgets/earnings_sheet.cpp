/*
 * Builds the seller's earnings sheet: a gradient balance card above a short list of the seller's
 * own resources. EarningsSheet makes two reads in sequence under one ListLoad number, so the pair
 * loads, fails and is retried as a whole. load() starts them, done() rebuilds the rows, and
 * apply() turns the stored state into what is visible. The constructor therefore has to create the
 * widgets before its first apply(). keptPercent() turns a commission rate into the percentage
 * printed on the card.
 */
#include "features/marketplace/presentation/widgets/earnings_sheet.h"

#include "core/network/list_load.h"
#include "core/ui/label.h"
#include "core/ui/ui_helpers.h"
#include "features/admin/presentation/widgets/admin_controls.h"
#include "features/dashboard/presentation/widgets/dash_sheets.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Only the rows are limited; the heading still counts the whole list, so 9 listings give "Your
// listings (9)" above 6 rows.
constexpr int kListingsShown = 6;

// The balance on the brand gradient.
class BalanceCard final : public QWidget {
public:
    BalanceCard() {
        const ui::ThemeColor soft(dash::withAlpha(Qt::white, 0.8));
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(22, 20, 22, 20);
        col->setSpacing(6);
        col->addWidget(dashLabel(QStringLiteral("Available balance"), dash::text(dash::type::note, 600, soft)));
        available_ = dashLabel(QString(), dash::text(dash::type::heroFigure, 800, ui::ThemeColor(Qt::white)), ui::Label::Overflow::ShrinkToFit);
        col->addWidget(available_);
        totals_ = dashLabel(QString(), dash::text(dash::type::meta, 500, soft));
        col->addWidget(totals_);
    }
    void display(const SellerEarnings& e) {
        available_->setText(formatUsdCents(e.availableCents()));
        totals_->setText(QStringLiteral("Total earned ") + formatUsdCents(e.earnedCents()) + QStringLiteral(" \u00B7 ") +
                         QString::number(e.salesCount()) + QStringLiteral(" sales \u00B7 you keep ") +
                         QString::number(keptPercent(e.commissionRate())) + QLatin1Char('%'));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        ui::paintRoundedRect(p, r, 20, ui::brandGradient(r, ui::topLeft, ui::bottomRight));
    }

private:
    ui::Label* available_;
    ui::Label* totals_;
};

QWidget* listingRow(const MarketResource& r) {
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(12);
    row->addWidget(dashLabel(r.title(), dash::text(dash::type::label, 700), ui::Label::Overflow::Ellipsis), 1);
    row->addWidget(dashLabel(QString::number(r.salesCount()) + QStringLiteral(" sold"),
                             dash::text(dash::type::meta, 400, dash::mutedColor()), ui::Label::Overflow::Clip));
    row->addWidget(dashLabel(r.isFree() ? QStringLiteral("Free") : formatUsdCents(r.priceCents()), dash::text(dash::type::label, 800),
                             ui::Label::Overflow::Clip));
    return w;
}

// Shows one of three things: the progress box, the error card under the title, or the figures. The
// stored earnings and listings change together, and only after both reads succeeded.
class EarningsSheet final : public QWidget {
public:
    explicit EarningsSheet(const MarketplaceService& service) : service_(service) {
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(22, 16, 22, 28);
        col->setSpacing(0);
        progress_ = dash::progressBox(160, this);
        col->addWidget(progress_);
        body_ = new QWidget(this);
        auto* b = new QVBoxLayout(body_);
        b->setContentsMargins(0, 0, 0, 0);
        b->setSpacing(0);
        b->addWidget(dash::sheetHandle(body_));
        b->addSpacing(18);
        b->addWidget(dashLabel(QStringLiteral("Creator Earnings"), dash::text(dash::type::dialogTitle, 800)));
        b->addSpacing(16);
        // A failed read shows no figures: zeros would read as the server's.
        failed_ = new AdminErrorCard([this] { load(); }, body_);
        b->addWidget(failed_);
        figures_ = new QWidget(body_);
        auto* f = new QVBoxLayout(figures_);
        f->setContentsMargins(0, 0, 0, 0);
        f->setSpacing(0);
        balance_ = new BalanceCard;
        f->addWidget(balance_);
        f->addSpacing(22);
        heading_ = dashLabel(QString(), dash::text(dash::type::cardTitle, 800));
        f->addWidget(heading_);
        f->addSpacing(8);
        none_ = dashLabel(QStringLiteral("You haven\u2019t published any resources yet."),
                          dash::text(dash::type::body, 400, dash::mutedColor()));
        f->addWidget(none_);
        listings_ = dashColumn({});
        f->addWidget(listings_);
        b->addWidget(figures_);
        col->addWidget(body_);
        apply();
        load();
    }

private:
    // Earnings first; the listings only after they arrived; both or nothing.
    void load() {
        // The answers carry this number back, which is how a stale one is told from the newest.
        const int number = load_.begin();
        apply();
        service_.earnings(this, [this, number](Result<SellerEarnings> e) {
            if (!e.ok()) {
                // A failed first read ends the load here, and the listings are not asked for. When
                // finish() returns false the answer is out of date and the sheet is left as it is.
                if (load_.finish(number, e)) apply();
                return;
            }
            // Checks without finishing: the load stays open, and the progress box up, until the
            // listings have answered too.
            if (!load_.isNewest(number)) return;
            // The earnings travel in the closure rather than going to earnings_ now; if the
            // listings fail, the member keeps its earlier value.
            service_.mine(this, [this, number, earnings = e.value()](Result<QList<MarketResource>> m) {
                if (!load_.finish(number, m)) return;
                if (m.ok()) {
                    earnings_ = earnings;
                    listingList_ = m.value();
                }
                // Runs after a failure as well, where it builds the rows from the unchanged
                // listingList_ and lets apply() bring up the error card.
                done();
            });
        });
    }
    void done() {
        // "Retry" after a failed listings read fills the list afresh.
        qDeleteAll(listings_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        for (int i = 0; i < std::min<qsizetype>(kListingsShown, listingList_.size()); ++i)
            listings_->layout()->addWidget(listingRow(listingList_[i]));
        for (QWidget* w : listings_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) w->show();
        apply();
    }

    // Derives visibility from load_ and the stored data, so it has to follow a change to either.
    void apply() {
        progress_->setVisible(load_.isLoading());
        body_->setVisible(!load_.isLoading());
        failed_->setVisible(load_.hasFailed());
        if (load_.hasFailed()) failed_->setMessage(*load_.error());
        figures_->setVisible(load_.isLoaded());
        // Before the first success earnings_ is empty and a default SellerEarnings stands in;
        // figures_ is hidden then, so its values aren't seen.
        balance_->display(earnings_.value_or(SellerEarnings()));
        heading_->setText(QStringLiteral("Your listings (") + QString::number(listingList_.size()) + QLatin1Char(')'));
        none_->setVisible(listingList_.isEmpty());
        listings_->setVisible(!listingList_.isEmpty());
    }

    // Held by value, so the second read, started from a callback, doesn't depend on the caller's
    // object.
    MarketplaceService service_;
    std::optional<SellerEarnings> earnings_;
    QList<MarketResource> listingList_;
    ListLoad load_;

    QWidget* progress_;
    QWidget* body_;
    AdminErrorCard* failed_;
    QWidget* figures_;
    BalanceCard* balance_;
    ui::Label* heading_;
    ui::Label* none_;
    QWidget* listings_;
};

}  // namespace

// Not limited to 0..100: a rate of 0.333 gives round(66.7) = 67, and 1.5 gives -50. The bound of
// 1e9 fits a 32-bit int, so the conversion stays in range.
int keptPercent(double commissionRate) {
    // A rate far outside 0..1 is the server's mistake; keep the figure an int.
    return int(std::clamp(std::round(100 - commissionRate * 100), -1e9, 1e9));
}

void showEarningsSheet(QWidget* context, const MarketplaceService& service) {
    dash::showSheet(context, dash::sheetScroll(new EarningsSheet(service)), QStringLiteral("Creator Earnings"));
}
