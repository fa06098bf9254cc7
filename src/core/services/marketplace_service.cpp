/*
 * Reads marketplace replies into value types and sends the requests that fetch them, with
 * readingReply joining the two. A purchase takes a longer path: its slug becomes a key that is
 * claimed in PendingRequests before sending and released when the outcome arrives, ahead of the
 * caller's callback. That registry is shared by all instances of the service, so a purchase begun
 * through one also holds back the same slug in another.
 */
#include "core/services/marketplace_service.h"

#include "core/json/json_read.h"
#include "core/network/api_client.h"
#include "core/services/pending_requests.h"
#include "core/services/reply_reading.h"
#include "core/services/usd_cents.h"

#include <QPointer>

MarketReview MarketReview::read(const JsonReader& r) {
    Fields f;
    f.user = r.text("user", f.user);
    f.rating = r.integer("rating", f.rating);
    f.comment = r.optText("comment");
    return MarketReview(std::move(f));
}

MarketResource MarketResource::read(const JsonReader& r) {
    Fields f;
    f.slug = r.text("slug");
    f.title = r.text("title");
    f.subject = r.optText("subject");
    f.grade = r.optText("grade");
    f.type = r.text("type", f.type);
    f.priceCents = r.integer("price_cents", f.priceCents);
    f.isFree = r.flag("is_free");
    f.seller = r.optText("seller");
    f.ratingAvg = r.real("rating_avg", f.ratingAvg);
    f.ratingCount = r.integer("rating_count", f.ratingCount);
    f.salesCount = r.integer("sales_count", f.salesCount);
    f.description = r.optText("description");
    f.fileUrl = r.optText("file_url");
    f.purchased = r.flag("purchased");
    f.reviews = r.list("reviews", &MarketReview::read);
    return MarketResource(std::move(f));
}

Result<MarketResource> MarketResource::fromJson(const Json& json) { return readRecord(json, &MarketResource::read); }

// The free flag wins over the price: a resource marked free with priceCents 500 still reads
// "Free".
QString MarketResource::priceLabel() const { return f_.isFree ? QStringLiteral("Free") : formatUsdCents(f_.priceCents); }

SellerEarnings SellerEarnings::read(const JsonReader& r) {
    Fields f;
    f.earnedCents = r.integer("earned_cents", f.earnedCents);
    f.availableCents = r.integer("available_cents", f.availableCents);
    f.salesCount = r.integer("sales_count", f.salesCount);
    // A reply without a rate keeps the header's 0.2, not zero.
    f.commissionRate = r.real("commission_rate", f.commissionRate);
    return SellerEarnings(std::move(f));
}

Result<SellerEarnings> SellerEarnings::fromJson(const Json& json) { return readRecord(json, &SellerEarnings::read); }

namespace {
// Shared by browse and mine, whose replies both hold their list under the same key.
QList<MarketResource> resourcesOf(const JsonReader& r) { return r.list("resources", &MarketResource::read); }
}  // namespace

MarketplaceService::MarketplaceService() : api_(&ApiClient::instance()) {}
MarketplaceService::MarketplaceService(ApiClient& api) : api_(&api) {}

void MarketplaceService::browse(const QString& sort, const std::optional<QString>& type, QObject* context,
                                Callback<QList<MarketResource>> done) const {
    ApiQuery query;
    if (type) query.push_back({QStringLiteral("type"), *type});
    query.push_back({QStringLiteral("sort"), sort});
    api_->get("/marketplace", query, context, readingReply(std::move(done), &resourcesOf));
}

void MarketplaceService::detail(const QString& slug, QObject* context, Callback<MarketResource> done) const {
    api_->get(ApiPath("/marketplace").segment(slug), context, readingReply(std::move(done), &MarketResource::read));
}

// The prefix keeps purchases apart from other kinds of request in the shared registry; slug
// "algebra" gives "purchase:algebra". Starting, ending and querying must all use this same key.
QString MarketplaceService::purchaseKey(const QString& slug) { return QStringLiteral("purchase:") + slug; }

bool MarketplaceService::purchasePending(const QString& slug) {
    return PendingRequests::instance().isPending(purchaseKey(slug));
}

bool MarketplaceService::purchase(const QString& slug, QObject* context, Callback<QString> done) const {
    const QString key = purchaseKey(slug);
    // Claiming the key comes before sending, so a repeated click finds it taken.
    if (!PendingRequests::instance().begin(key)) return false;
    // The request ends for the registry whether or not its caller still exists.
    QPointer<PendingRequests> pending(&PendingRequests::instance());
    // Only the delivery is guarded by the context; ending the key sits outside, so a screen closed
    // during the purchase does not leave the slug pending. The key ends before delivery, so a
    // callback that asks purchasePending or buys again no longer meets its own finished request.
    Callback<QString> finish = [pending, key, deliver = guarded(context, std::move(done))](Result<QString> r) {
        if (pending) pending->end(key);
        deliver(std::move(r));
    };
    // The context is null on purpose: the caller's object is handled by guarded above, and tying
    // the request to it here could drop finish together with the release of the key.
    api_->post(ApiPath("/marketplace").segment(slug).fixed("/purchase"), std::nullopt, nullptr,
               readingReply(std::move(finish), [](const JsonReader& r) { return r.text("file_url", QString()); }));
    return true;
}

void MarketplaceService::mine(QObject* context, Callback<QList<MarketResource>> done) const {
    api_->get("/marketplace/mine", context, readingReply(std::move(done), &resourcesOf));
}

void MarketplaceService::earnings(QObject* context, Callback<SellerEarnings> done) const {
    api_->get("/marketplace/earnings", context, readingReply(std::move(done), &SellerEarnings::read));
}
