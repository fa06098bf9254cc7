/*
 * Shows one resource's full record and runs the action that obtains or opens it. DetailSheet reads
 * the record by slug through load(), keeps the newest successful answer in resource_, and has
 * apply() redraw the sheet from that and the purchase flags. A tap goes to buy() or open(); a
 * successful purchase passes through bought(), which reads the record again before the button is
 * released. An earlier sheet may have started the same purchase, so the end of a pending request
 * with this slug's key also triggers a reload.
 */
#include "features/marketplace/presentation/widgets/resource_detail_sheet.h"

#include "core/network/list_load.h"
#include "core/services/pending_requests.h"
#include "core/ui/changes.h"
#include "core/ui/external_url.h"
#include "core/ui/icons.h"
#include "core/ui/label.h"
#include "core/ui/overlay_host.h"
#include "core/ui/ui_helpers.h"
#include "features/admin/presentation/widgets/admin_controls.h"
#include "features/auth/presentation/widgets/auth_widgets.h"
#include "features/dashboard/presentation/widgets/dash_sheets.h"
#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

constexpr int kReviewsShown = 3;

const QString kAdded = QStringLiteral("Added to your library.");
const QString kPurchased = QStringLiteral("Purchase complete!");
// A rating is drawn as that many stars; a bound keeps an absurd one on one line.
constexpr int kMostStars = 10;

// One small amber star per point.
class Stars final : public QWidget {
public:
    // Clamps before narrowing to int: 3 gives a widget of 42 by 14, 25 gives ten stars at 140
    // pixels, and a negative count gives zero width. The accessible name carries the count as
    // received, so there 25 stays 25.
    explicit Stars(qint64 count, QWidget* parent = nullptr)
        : QWidget(parent), count_(int(std::clamp<qint64>(count, 0, kMostStars))) {
        setFixedSize(count_ * 14, 14);
        setAccessibleName(QStringLiteral("%1 stars").arg(count));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        for (int i = 0; i < count_; ++i) ui::paintIcon(p, QRectF(i * 14, 0, 14, 14), u"star_rounded", 14, dash::amber);
    }

private:
    int count_;
};

QWidget* reviewRow(const MarketReview& review) {
    auto* head = new QWidget;
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(dashLabel(review.user(), dash::text(dash::type::body, 800), ui::Label::Overflow::Ellipsis));
    row->addWidget(new Stars(review.rating()));
    row->addStretch(1);
    QList<QWidget*> items{head};
    if (review.comment())
        items << dashLabel(*review.comment(), dash::text(dash::type::note, 400, dash::mutedColor()), ui::Label::Overflow::Wrap);
    return dashColumn(items, 4);
}

class DetailSheet final : public QWidget {
public:
    DetailSheet(const MarketplaceService& service, const QString& slug) : service_(service), slug_(slug) {
        auto* col = new QVBoxLayout(this);
        col->setContentsMargins(22, 16, 22, 22);
        col->setSpacing(0);
        progress_ = dash::progressBox(200, this);
        col->addWidget(progress_);
        failed_ = new AdminErrorCard([this] { load({}); }, this);
        failed_->setMessage(QStringLiteral("Could not load"));
        col->addWidget(failed_);
        col->addWidget(body());
        // A purchase started from an earlier opening of this sheet still
        // runs: the button waits for it and the record is read again after.
        busy_ = MarketplaceService::purchasePending(slug_);
        // The signal names the request that ended; other keys are skipped. While buying_ is set,
        // bought() handles the answer, and reacting here too would read the record twice.
        connect(&PendingRequests::instance(), &PendingRequests::ended, this, [this](const QString& key) {
            if (key != MarketplaceService::purchaseKey(slug_) || buying_) return;
            // busy_ drops only after the reload, so the button isn't offered with its old label in
            // between. load() has already called apply() with busy_ still set, hence the second
            // apply().
            load([this] {
                busy_ = false;
                apply();
            });
        });
        apply();
        load({});
    }

private:
    QWidget* body() {
        body_ = new QWidget(this);
        auto* col = new QVBoxLayout(body_);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        col->addWidget(dash::sheetHandle(body_));
        col->addSpacing(18);
        title_ = dashLabel(QString(), dash::text(dash::type::figure, 800), ui::Label::Overflow::Wrap, body_);
        col->addWidget(title_);
        col->addSpacing(6);
        meta_ = dashLabel(QString(), dash::text(dash::type::note, 400, dash::mutedColor()), ui::Label::Overflow::Wrap, body_);
        col->addWidget(meta_);
        col->addSpacing(12);
        auto* rating = new QHBoxLayout;
        rating->setSpacing(6);
        rating->addWidget(new ui::Icon(QStringLiteral("star_rounded"), 18, ui::ThemeColor(dash::amber), body_));
        rating_ = dashLabel(QString(), dash::text(dash::type::body, 700), ui::Label::Overflow::Ellipsis, body_);
        rating->addWidget(rating_, 1);
        price_ = dashLabel(QString(), dash::text(dash::type::panelTitle, 800), ui::Label::Overflow::Clip, body_);
        rating->addWidget(price_);
        col->addLayout(rating);
        description_ = dashLabel(QString(), dash::text(dash::type::label, 400, dash::mutedColor()).withHeight(1.5),
                                 ui::Label::Overflow::Wrap, body_);
        col->addWidget(dashColumn({dashGap(14), description_}));
        // The column was added without keeping a pointer, so it is fetched as the last item;
        // nothing may be added to `col` between the two statements. It contains the gap as well,
        // so hiding it leaves no empty 14 pixels.
        descriptionBox_ = col->itemAt(col->count() - 1)->widget();
        reviews_ = new QWidget(body_);
        auto* rv = new QVBoxLayout(reviews_);
        rv->setContentsMargins(0, 18, 0, 0);
        rv->setSpacing(12);
        col->addWidget(reviews_);
        col->addSpacing(22);
        action_ = new AuthGradientButton(QString(), {}, false, false, body_);
        action_->setFixedHeight(52);
        col->addWidget(action_);
        return body_;
    }

    // Reads the record; `then` runs after the answer, whatever it was, also
    // when a newer read has begun (whose answer alone is kept).
    void load(std::function<void()> then) {
        const int number = load_.begin();
        apply();
        service_.detail(slug_, this, [this, number, then = std::move(then)](Result<MarketResource> r) {
            // A failed or outdated answer leaves resource_ as it was; the reviews are rebuilt only
            // when the record is replaced.
            if (load_.finish(number, r) && r.ok()) {
                resource_ = r.value();
                fillReviews();
            }
            apply();
            if (then) then();
        });
    }

    // Needs resource_ to be set. Rebuilds the section from nothing, so a reload doesn't append to
    // the rows already there.
    void fillReviews() {
        QLayout* rv = reviews_->layout();
        // takeAt() hands the item to the caller, and deleting it doesn't delete its widget, so
        // each is disposed of separately. The widget is hidden at once because deleteLater() waits
        // for the event loop.
        while (QLayoutItem* item = rv->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        const QList<MarketReview>& reviews = resource_->reviews();
        if (reviews.isEmpty()) return;
        rv->addWidget(dashLabel(QStringLiteral("Reviews"), dash::text(dash::type::cardTitle, 800), ui::Label::Overflow::Wrap, reviews_));
        for (int i = 0; i < std::min<qsizetype>(kReviewsShown, reviews.size()); ++i) {
            QWidget* row = reviewRow(reviews[i]);
            rv->addWidget(row);
            row->show();
        }
    }

    void apply() {
        // A reload (after a purchase) keeps the record shown, also when it fails.
        progress_->setVisible(load_.isLoading() && !resource_);
        failed_->setVisible(load_.hasFailed() && !resource_);
        body_->setVisible(resource_.has_value());
        if (!resource_) return;
        const MarketResource& r = *resource_;
        title_->setText(r.title());
        // Type "Worksheet", grade "Grade 5", subject "Maths" and no seller give "Worksheet · Grade
        // 5 Maths · by Creator".
        meta_->setText(r.type() + QStringLiteral(" \u00B7 ") + r.grade().value_or(QString()) + QLatin1Char(' ') +
                       r.subject().value_or(QString()) + QStringLiteral(" \u00B7 by ") +
                       r.seller().value_or(QStringLiteral("Creator")));
        rating_->setText(r.ratingCount() < 1 ? QStringLiteral("No ratings")
                                             : textOf(Json(r.ratingAvg())) + QStringLiteral(" (") +
                                                   QString::number(r.ratingCount()) + QLatin1Char(')'));
        price_->setText(r.priceLabel());
        price_->setColor(ui::ThemeColor(r.isFree() ? dash::green : dash::accent));
        description_->setText(r.description().value_or(QString()));
        descriptionBox_->setVisible(r.description().has_value());
        reviews_->setVisible(!r.reviews().isEmpty());
        action_->setLoading(busy_);
        dash::keepFocusInModal(this);
        // Ownership is tested before price, so a free resource already obtained offers its file.
        // Label and tap handler are set together on each pass, which keeps them from disagreeing
        // after a purchase.
        if (r.purchased()) {
            action_->setLabel(QStringLiteral("Open file"));
            action_->setOnTap([this] { open(); });
        } else {
            action_->setLabel(r.isFree() ? QStringLiteral("Get for free") : QStringLiteral("Buy ") + r.priceLabel());
            action_->setOnTap([this] { buy(); });
        }
    }

    void buy() {
        if (busy_) return;
        busy_ = true;
        buying_ = true;
        apply();
        // The answer reaches the user also when the sheet was closed
        // meanwhile: its message in the window's snack bar, the file opened,
        // and an open marketplace reads its resources again.
        const bool wasFree = resource_ && resource_->isFree();
        ChangeNotice notice;
        notice.lists = {changes::marketplace};
        notice.doneText = wasFree ? kAdded : kPurchased;
        const bool sent = runChange<QString>(
            this, notice, [&](Callback<QString> done) { return service_.purchase(slug_, nullptr, std::move(done)); },
            [this](Result<QString> r) { bought(r); },
            [](const Result<QString>& r, QWidget* window) {
                // Uses only the answer and the window, not `this`, as the sheet may be gone by
                // now.
                if (r.ok() && !r.value().isEmpty()) openExternalUrl(r.value(), window);
            });
        // Another opening's purchase of this resource runs: wait for its end.
        if (!sent) buying_ = false;
    }

    void bought(const Result<QString>& r) {
        buying_ = false;
        if (r.ok()) {
            // The reload comes first so that apply() finds the updated record when the button is
            // released. It may fail; the record shown before then stays, so resource_ can still be
            // dereferenced inside.
            load([this, fileUrl = r.value()] {
                showSnack(this, resource_->isFree() ? kAdded : kPurchased);
                if (!fileUrl.isEmpty()) openExternalUrl(fileUrl, this);
                busy_ = false;
                apply();
            });
            return;
        }
        // Only an ApiException has a message to show; after other failures the button just becomes
        // usable again, so the user can retry.
        if (const ApiException* e = r.apiError()) showSnack(this, e->message);
        busy_ = false;
        apply();
    }

    void open() {
        if (resource_ && resource_->fileUrl() && !resource_->fileUrl()->isEmpty()) openExternalUrl(*resource_->fileUrl(), this);
    }

    MarketplaceService service_;
    QString slug_;
    // Empty until the first successful read and never emptied afterwards, which apply() and
    // bought() rely on.
    std::optional<MarketResource> resource_;
    ListLoad load_;
    // Makes the button wait: set while a purchase of this slug runs, whichever sheet sent it, and
    // until the reload after a success is done. If runChange() sends nothing, busy_ stays set with
    // buying_ false, and the `ended` handler clears it.
    bool busy_ = false;
    bool buying_ = false;  // the running purchase is this sheet's own

    QWidget* progress_;
    AdminErrorCard* failed_;
    QWidget* body_ = nullptr;
    ui::Label* title_ = nullptr;
    ui::Label* meta_ = nullptr;
    ui::Label* rating_ = nullptr;
    ui::Label* price_ = nullptr;
    ui::Label* description_ = nullptr;
    QWidget* descriptionBox_ = nullptr;
    QWidget* reviews_ = nullptr;
    AuthGradientButton* action_ = nullptr;
};

}  // namespace

void showResourceDetailSheet(QWidget* context, const MarketplaceService& service, const QString& slug) {
    dash::showSheet(context, dash::sheetScroll(new DetailSheet(service, slug)), QStringLiteral("Resource"));
}
