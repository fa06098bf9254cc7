/*
 * Runs class plans: what an account may teach, adding and dropping classes, and buying a bigger
 * plan. The account's plan slug lives in Data, while its classes and open checkouts are in a
 * Billing object shared by the route handlers. A purchase takes two steps: the checkout route
 * records a reference and returns a page address, and opening that page changes the plan. Class
 * limits are worked out from the current plan on each request, so the new plan counts at once.
 */
#include "sandbox/sandbox.h"

#include <QRandomGenerator>

namespace sandbox {

namespace {

struct Plan {
    const char* slug;
    const char* name;
    qint64 priceCents;
    const char* interval;
    qint64 grades;  // negative: unlimited
};

// The free plan must stay first, because planOf falls back to the first entry. Prices are in US
// cents, so 999 is 9.99 a month.
const Plan kPlans[] = {
    {"free", "Free", 0, "month", 1},
    {"teacher-plus", "Teacher Plus", 999, "month", 3},
    {"teacher-pro", "Teacher Pro", 9900, "year", -1},
    {"school", "School", 49900, "year", 25},
};

// An account whose slug matches no plan is treated as being on the free plan, so callers need no
// null check.
const Plan& planOf(const Account& a) {
    for (const Plan& p : kPlans)
        if (a.plan == QLatin1String(p.slug)) return p;
    return kPlans[0];
}

// Unlike planOf, reports an unknown slug as null, so that checkout can refuse it.
const Plan* planBySlug(const QString& slug) {
    for (const Plan& p : kPlans)
        if (slug == QLatin1String(p.slug)) return &p;
    return nullptr;
}

struct Billing {
    std::map<qint64, QStringList> grades;       // account id -> class codes, in the order added
    std::map<QString, std::pair<qint64, QString>> checkouts;  // reference -> account id, plan slug
};

// A free account teaching only "B4" has used 1 of 1 and can't add another; on teacher-plus the
// same list is 1 of 3 and it can.
Json entitlements(const Account& a, const QStringList& grades) {
    const Plan& plan = planOf(a);
    Json codes = Json::array();
    for (const QString& g : grades) codes.push_back(s(g));
    const bool canAdd = plan.grades < 0 || grades.size() < plan.grades;
    return {{"plan", {{"slug", plan.slug}, {"name", plan.name}}},
            {"grades", codes},
            {"grades_used", grades.size()},
            {"grades_allowed", plan.grades},
            {"can_add_grade", canAdd}};
}

// Both texts are escaped before they go into the markup. They are filled in by a single arg call,
// so a "%1" inside the text is not replaced in turn.
QByteArray page(const QString& title, const QString& text) {
    return QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body style=\"font-family:sans-serif;margin:4em auto;max-width:32em\"><h1>%1</h1><p>%2</p>"
                          "</body></html>")
        .arg(title.toHtmlEscaped(), text.toHtmlEscaped())
        .toUtf8();
}

}  // namespace

void addBillingRoutes(Sandbox& sb) {
    auto state = std::make_shared<Billing>();
    // The seeded teacher already teaches one class, which is all the free plan allows.
    for (const Account& a : sb.data().accounts)
        if (a.email == QLatin1String("teacher@quorvin.test")) state->grades[a.id] = {QStringLiteral("B4")};

    // Indexing creates an empty list for an account that has none yet.
    sb.userRoute("GET", "/billing/me", [state](Call& c) { return ok(entitlements(*c.user, state->grades[c.user->id])); });

    sb.userRoute("GET", "/billing/plans", [](Call&) {
        Json plans = Json::array();
        for (const Plan& p : kPlans)
            plans.push_back({{"slug", p.slug}, {"name", p.name}, {"price_cents", p.priceCents}, {"currency", "USD"},
                             {"interval", p.interval}, {"grades", p.grades}});
        return ok({{"plans", plans}});
    });

    sb.userRoute("POST", "/billing/grades", [state](Call& c) {
        const QString grade = c.text("grade").trimmed();
        if (grade.isEmpty()) return invalid("grade", QStringLiteral("The grade field is required."));
        QStringList& owned = state->grades[c.user->id];
        if (owned.contains(grade)) return invalid("grade", QStringLiteral("You already teach %1.").arg(grade));
        const Plan& plan = planOf(*c.user);
        // A negative limit skips the test altogether. On the free plan with one class, 1 >= 1
        // gives 402 with "Your Free plan allows 1 class. Upgrade to add more."
        if (plan.grades >= 0 && owned.size() >= plan.grades)
            return fail(402, QStringLiteral("Your %1 plan allows %2 %3. Upgrade to add more.")
                                 .arg(QString::fromLatin1(plan.name))
                                 .arg(plan.grades)
                                 .arg(plan.grades == 1 ? QStringLiteral("class") : QStringLiteral("classes")));
        owned.push_back(grade);
        return ok({{"entitlements", entitlements(*c.user, owned)}});
    });

    sb.userRoute("DELETE", "/billing/grades", [state](Call& c) {
        const QString grade = c.text("grade").trimmed();
        QStringList& owned = state->grades[c.user->id];
        // removeOne returns false when the class isn't in the list, so the lookup and the removal
        // are one step.
        if (!owned.removeOne(grade)) return invalid("grade", QStringLiteral("You don't teach that class."));
        return ok({{"entitlements", entitlements(*c.user, owned)}});
    });

    sb.userRoute("POST", "/billing/checkout", [state](Call& c) {
        const Plan* plan = planBySlug(c.text("plan"));
        if (!plan || plan->priceCents <= 0) return invalid("plan", QStringLiteral("The selected plan is invalid."));
        const QString provider = c.text("provider");
        if (provider != QLatin1String("paystack") && provider != QLatin1String("stripe"))
            return invalid("provider", QStringLiteral("The selected provider is invalid."));
        // Looks at the shared "payments" entry, not at the provider named in the request: saving
        // any payment integration in the admin area is enough.
        if (!c.data.providers.contains(QStringLiteral("payments")))
            return fail(502, QStringLiteral("No payment provider is configured."));
        // The number is 64 random bits in hexadecimal without padding, so references vary in
        // length: 255 would give "qv_ff".
        const QString reference =
            QStringLiteral("qv_") + QString::number(QRandomGenerator::system()->generate64(), 16);
        // Only notes who is buying which plan; the account stays on its old plan until the page is
        // opened.
        state->checkouts[reference] = {c.user->id, QString::fromLatin1(plan->slug)};
        // The leading slash makes the path start at the root of the sandbox's own address.
        const QUrl url = c.data.origin.resolved(QUrl(QStringLiteral("/sandbox/checkout/") + reference));
        return ok({{"url", s(url.toString())}, {"reference", s(reference)}});
    });

    // The payment page the checkout hands out: opening it pays, in the sandbox.
    sb.publicRoute("GET", "/sandbox/checkout/{reference}", [state](Call& c) {
        auto it = state->checkouts.find(c.args.value(QStringLiteral("reference")));
        // The account may have been deleted since the checkout, which gives the same 404 page as
        // an unknown reference.
        Account* a = it == state->checkouts.end() ? nullptr : c.data.byId(it->second.first);
        if (!a)
            return Reply::raw(404, "text/html; charset=utf-8",
                              page(QStringLiteral("Checkout not found"), QStringLiteral("This payment link is not valid.")));
        // The slug must be read before the entry is erased. With the entry gone a reference works
        // once, and opening the page again answers 404.
        a->plan = it->second.second;
        state->checkouts.erase(it);
        return Reply::raw(200, "text/html; charset=utf-8",
                          page(QStringLiteral("Payment complete"),
                               QStringLiteral("You are now on the %1 plan. Return to Quorvin to add your classes.")
                                   .arg(QString::fromLatin1(planOf(*a).name))));
    });
}

}  // namespace sandbox
