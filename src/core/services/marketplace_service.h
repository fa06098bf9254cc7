#pragma once

#include "core/json/json.h"
#include "core/network/api_result.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class ApiClient;
class JsonReader;

// One review of a resource, an item of "reviews".
class MarketReview {
public:
    struct Fields {
        QString user = QStringLiteral("User");  // "user", the reviewer's name
        qint64 rating = 0;                      // "rating", stars
        std::optional<QString> comment;         // "comment"
    };

    MarketReview() = default;
    explicit MarketReview(Fields fields) : f_(std::move(fields)) {}
    static MarketReview read(const JsonReader& r);

    const QString& user() const { return f_.user; }
    qint64 rating() const { return f_.rating; }
    const std::optional<QString>& comment() const { return f_.comment; }

private:
    Fields f_;
};

// One teaching resource of the marketplace.
class MarketResource {
public:
    struct Fields {
        QString slug = {};                            // "slug", the key in paths ("null" when absent)
        QString title = {};                           // "title" ("null" when absent)
        std::optional<QString> subject = {};          // "subject"
        std::optional<QString> grade = {};            // "grade"
        QString type = QStringLiteral("worksheet");   // "type": worksheet, slides, quiz, poster
        qint64 priceCents = 0;                        // "price_cents", truncated
        bool isFree = false;                          // "is_free"
        std::optional<QString> seller = {};           // "seller", the seller's name
        double ratingAvg = 0.0;                       // "rating_avg"
        qint64 ratingCount = 0;                       // "rating_count"
        qint64 salesCount = 0;                        // "sales_count"
        std::optional<QString> description = {};      // "description"
        std::optional<QString> fileUrl = {};          // "file_url", once bought
        bool purchased = false;                       // "purchased" by the signed-in user
        QList<MarketReview> reviews = {};             // "reviews"
    };

    MarketResource() = default;
    explicit MarketResource(Fields fields) : f_(std::move(fields)) {}
    static MarketResource read(const JsonReader& r);
    static Result<MarketResource> fromJson(const Json& json);

    const QString& slug() const { return f_.slug; }
    const QString& title() const { return f_.title; }
    const std::optional<QString>& subject() const { return f_.subject; }
    const std::optional<QString>& grade() const { return f_.grade; }
    const QString& type() const { return f_.type; }
    qint64 priceCents() const { return f_.priceCents; }
    bool isFree() const { return f_.isFree; }
    const std::optional<QString>& seller() const { return f_.seller; }
    double ratingAvg() const { return f_.ratingAvg; }
    qint64 ratingCount() const { return f_.ratingCount; }
    qint64 salesCount() const { return f_.salesCount; }
    const std::optional<QString>& description() const { return f_.description; }
    const std::optional<QString>& fileUrl() const { return f_.fileUrl; }
    bool purchased() const { return f_.purchased; }
    const QList<MarketReview>& reviews() const { return f_.reviews; }

    // "Free" when free; else formatUsdCents of the price, no interval
    // (a resource that is not free and costs 0 cents reads "$0.00").
    QString priceLabel() const;

private:
    Fields f_;
};

// The signed-in seller's earnings.
class SellerEarnings {
public:
    struct Fields {
        qint64 earnedCents = 0;      // "earned_cents"
        qint64 availableCents = 0;   // "available_cents"
        qint64 salesCount = 0;       // "sales_count"
        double commissionRate = 0.2; // "commission_rate", the platform's share as a fraction
    };

    SellerEarnings() = default;
    explicit SellerEarnings(Fields fields) : f_(std::move(fields)) {}
    static SellerEarnings read(const JsonReader& r);
    static Result<SellerEarnings> fromJson(const Json& json);

    qint64 earnedCents() const { return f_.earnedCents; }
    qint64 availableCents() const { return f_.availableCents; }
    qint64 salesCount() const { return f_.salesCount; }
    double commissionRate() const { return f_.commissionRate; }

private:
    Fields f_;
};

// Teaching resources: browse, detail, purchase, own listings, earnings.
// Slugs travel as one percent-encoded path segment; "", "." and ".." are
// refused before anything is sent (an ApiException without status).
class MarketplaceService {
public:
    // Over ApiClient::instance().
    MarketplaceService();
    explicit MarketplaceService(ApiClient& api);

    // GET "/marketplace" with the query "type" (only when given), then
    // "sort" ("popular", "price_low"); "resources" (empty when absent).
    void browse(const QString& sort, const std::optional<QString>& type, QObject* context,
                Callback<QList<MarketResource>> done) const;
    // GET "/marketplace/<slug>"; the whole reply.
    void detail(const QString& slug, QObject* context, Callback<MarketResource> done) const;
    // POST "/marketplace/<slug>/purchase", no body; "file_url" in text form
    // ("" when absent). One at a time per slug, in the whole process: while
    // one runs, a second call sends nothing, never calls `done` and returns
    // false. PendingRequests tells `ended` with purchaseKey(slug).
    bool purchase(const QString& slug, QObject* context, Callback<QString> done) const;
    static QString purchaseKey(const QString& slug);
    static bool purchasePending(const QString& slug);
    // GET "/marketplace/mine"; the user's own listings from "resources".
    void mine(QObject* context, Callback<QList<MarketResource>> done) const;
    // GET "/marketplace/earnings"; the whole reply.
    void earnings(QObject* context, Callback<SellerEarnings> done) const;

private:
    ApiClient* api_;
};
