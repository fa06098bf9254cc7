/*
 * Reads the plan allowance, the plan list and the checkout reply out of JSON, and sends the
 * requests that fetch or change them. Each call hands ApiClient a reply handler built by
 * readingReply, which turns the reply into a typed result for `done`. Entitlements and PlanInfo
 * fill a Fields value and then wrap it, so they have no setters. Checkout also passes through
 * PendingRequests, which holds one key per plan from the call until its answer.
 */
#include "core/services/billing_service.h"

#include "core/json/json_read.h"
#include "core/network/api_client.h"
#include "core/services/pending_requests.h"
#include "core/services/reply_reading.h"
#include "core/services/usd_cents.h"

#include <QPointer>

Entitlements Entitlements::read(const JsonReader& r) {
    const JsonReader plan = r.optObject("plan");
    // A fresh Fields supplies the fallbacks, so the defaults stand in one place, the header: a
    // reply without "grades_allowed" reads as 1.
    Fields f;
    f.slug = plan.text("slug", f.slug);
    f.name = plan.text("name", f.name);
    f.grades = r.texts("grades");
    f.gradesUsed = r.integer("grades_used", f.gradesUsed);
    f.gradesAllowed = r.integer("grades_allowed", f.gradesAllowed);
    f.canAddGrade = r.flag("can_add_grade");
    return Entitlements(std::move(f));
}

Result<Entitlements> Entitlements::fromJson(const Json& json) { return readRecord(json, &Entitlements::read); }

QString Entitlements::allowanceLabel() const {
    // Only a negative allowance means unlimited; an allowance of 0 still reads as "0 of 0".
    if (f_.gradesAllowed < 0) return QString::number(f_.gradesUsed) + QStringLiteral(" (unlimited)");
    return QString::number(f_.gradesUsed) + QStringLiteral(" of ") + QString::number(f_.gradesAllowed);
}

PlanInfo PlanInfo::read(const JsonReader& r) {
    Fields f;
    f.slug = r.text("slug");
    f.name = r.text("name");
    f.priceCents = r.integer("price_cents", f.priceCents);
    f.interval = r.text("interval", f.interval);
    f.grades = r.integer("grades", f.grades);
    return PlanInfo(std::move(f));
}

QString PlanInfo::priceLabel() const {
    if (f_.priceCents == 0) return QStringLiteral("Free");
    // Any interval other than "year" is shown as monthly, so "week" would also end in "/mo".
    return formatUsdCents(f_.priceCents) + QLatin1Char('/') +
           (f_.interval == QLatin1String("year") ? QStringLiteral("yr") : QStringLiteral("mo"));
}

BillingService::BillingService() : api_(&ApiClient::instance()) {}
BillingService::BillingService(ApiClient& api) : api_(&api) {}

void BillingService::me(QObject* context, Callback<Entitlements> done) const {
    api_->get("/billing/me", context, readingReply(std::move(done), &Entitlements::read));
}

void BillingService::plans(QObject* context, Callback<QList<PlanInfo>> done) const {
    api_->get("/billing/plans", context, readingReply(std::move(done), [](const JsonReader& r) {
                  return r.list("plans", &PlanInfo::read);
              }));
}

namespace {
// Shared by addGrade and removeGrade, whose replies nest the allowance one level deeper than
// "/billing/me" does.
ReplyHandler entitlementsOf(Callback<Entitlements> done) {
    return readingReply(std::move(done),
                        [](const JsonReader& r) { return Entitlements::read(r.object("entitlements")); });
}
}  // namespace

void BillingService::addGrade(const QString& grade, QObject* context, Callback<Entitlements> done) const {
    api_->post("/billing/grades", Json{{"grade", sstr(grade)}}, context, entitlementsOf(std::move(done)));
}

void BillingService::removeGrade(const QString& grade, QObject* context, Callback<Entitlements> done) const {
    api_->del("/billing/grades", Json{{"grade", sstr(grade)}}, context, entitlementsOf(std::move(done)));
}

// The prefix keeps plan slugs apart from other users of the same registry, such as the "message:"
// keys of ChatOutbox.
QString BillingService::checkoutKey(const QString& planSlug) { return QStringLiteral("checkout:") + planSlug; }

bool BillingService::checkoutPending(const QString& planSlug) {
    return PendingRequests::instance().isPending(checkoutKey(planSlug));
}

bool BillingService::checkout(const QString& planSlug, QObject* context, Callback<QString> done) const {
    const QString key = checkoutKey(planSlug);
    // begin() both tests and takes the key, so a refused call returns before `done` is wrapped or
    // anything is sent.
    if (!PendingRequests::instance().begin(key)) return false;
    // The request ends for the registry whether or not its caller still exists.
    QPointer<PendingRequests> pending(&PendingRequests::instance());
    // The key is released before delivery, so a `done` that starts another checkout of the same
    // plan is not refused. guarded() ties only the delivery to `context`.
    Callback<QString> finish = [pending, key, deliver = guarded(context, std::move(done))](Result<QString> r) {
        if (pending) pending->end(key);
        deliver(std::move(r));
    };
    // No context goes to the request itself: tied to the caller's, a closed screen would drop
    // `finish` too, and the key would stay taken, blocking this plan's checkout.
    api_->post("/billing/checkout", Json{{"plan", sstr(planSlug)}, {"provider", "paystack"}}, nullptr,
               readingReply(std::move(finish), [](const JsonReader& r) { return r.text("url", QString()); }));
    return true;
}
