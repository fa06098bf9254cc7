#pragma once

#include "core/json/json.h"
#include "core/network/api_result.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class ApiClient;
class JsonReader;

// The user's plan allowance for classes (grades): the reply of GET
// "/billing/me", or the "entitlements" object of a class change.
class Entitlements {
public:
    struct Fields {
        QString slug = QStringLiteral("free");  // "plan"."slug"
        QString name = QStringLiteral("Free");  // "plan"."name"
        QStringList grades = {};                // "grades", items in text form
        qint64 gradesUsed = 0;                  // "grades_used"
        qint64 gradesAllowed = 1;               // "grades_allowed"; negative: unlimited
        bool canAddGrade = false;               // "can_add_grade"
    };

    Entitlements() = default;
    explicit Entitlements(Fields fields) : f_(std::move(fields)) {}
    // "plan", when present and not null, must be an object.
    static Entitlements read(const JsonReader& r);
    static Result<Entitlements> fromJson(const Json& json);

    const QString& slug() const { return f_.slug; }
    const QString& name() const { return f_.name; }
    const QStringList& grades() const { return f_.grades; }
    qint64 gradesUsed() const { return f_.gradesUsed; }
    qint64 gradesAllowed() const { return f_.gradesAllowed; }
    bool canAddGrade() const { return f_.canAddGrade; }

    // "4 (unlimited)" when the allowance is negative, else "1 of 3".
    QString allowanceLabel() const;

private:
    Fields f_;
};

// One plan, an item of "plans".
class PlanInfo {
public:
    struct Fields {
        QString slug = {};                        // "slug", the key sent to checkout ("null" when absent)
        QString name = {};                        // "name" ("null" when absent)
        qint64 priceCents = 0;                    // "price_cents"; 0 is free
        QString interval = QStringLiteral("month");  // "interval": "year" or a monthly one
        qint64 grades = 1;                        // "grades", classes included; negative: unlimited
    };

    PlanInfo() = default;
    explicit PlanInfo(Fields fields) : f_(std::move(fields)) {}
    static PlanInfo read(const JsonReader& r);

    const QString& slug() const { return f_.slug; }
    const QString& name() const { return f_.name; }
    qint64 priceCents() const { return f_.priceCents; }
    const QString& interval() const { return f_.interval; }
    qint64 grades() const { return f_.grades; }

    // "Free" for 0 cents; else the price as by formatUsdCents, "/" and "yr"
    // for the interval "year", "mo" for any other ("$9.99/mo").
    QString priceLabel() const;

private:
    Fields f_;
};

// The class plan: allowance, paid plans, adding and removing classes, checkout.
class BillingService {
public:
    // Over ApiClient::instance().
    BillingService();
    explicit BillingService(ApiClient& api);

    // GET "/billing/me"; the whole reply.
    void me(QObject* context, Callback<Entitlements> done) const;
    // GET "/billing/plans"; "plans" in the server's order (empty when absent).
    void plans(QObject* context, Callback<QList<PlanInfo>> done) const;
    // POST "/billing/grades" {"grade"}; the reply's "entitlements", which must
    // be an object. Status 402: the plan allows no further class.
    void addGrade(const QString& grade, QObject* context, Callback<Entitlements> done) const;
    // DELETE "/billing/grades" {"grade"}; the reply's "entitlements" (an object).
    void removeGrade(const QString& grade, QObject* context, Callback<Entitlements> done) const;
    // POST "/billing/checkout" {"plan", "provider": "paystack"}; the reply's
    // "url" in text form ("" when absent). Status 502: no payment provider.
    // One at a time per plan, in the whole process: while one runs, a second
    // call sends nothing, never calls `done` and returns false.
    // PendingRequests tells `ended` with checkoutKey(planSlug).
    bool checkout(const QString& planSlug, QObject* context, Callback<QString> done) const;
    static QString checkoutKey(const QString& planSlug);
    static bool checkoutPending(const QString& planSlug);

private:
    ApiClient* api_;
};
