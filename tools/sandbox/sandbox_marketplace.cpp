/*
 * Runs a small marketplace in memory: browsing, buying, a seller's own listings and earnings, and
 * file downloads. One Market is seeded when the routes are added and shared by all the handlers,
 * so a purchase shows in later listings and earnings but is gone after a restart. A listing
 * belongs to its seller by email, while a purchase is recorded by account id and slug. summary()
 * builds the short form of a resource and detail() extends it, with a file link for the seller and
 * for buyers.
 */
#include "sandbox/sandbox.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace sandbox {

namespace {

struct Review {
    QString user;
    int rating;
    QString comment;  // empty: none
};

struct Resource {
    // The key of a resource: find(), the purchase records and the download name all depend on it,
    // so it must be unique.
    QString slug;
    QString title;
    QString subject;  // empty: none
    QString grade;    // empty: none
    QString type;
    qint64 priceCents;
    // Overrides priceCents when set. A resource can also cost 0 without this flag, as
    // algebra-basics-quiz does.
    bool isFree;
    QString sellerEmail;  // the listing's owner; empty: a creator without an account
    QString sellerName;   // empty: none
    // Starts from a seeded figure and goes up with new purchases, so it does not equal the number
    // of purchase records.
    qint64 salesCount;
    QString description;
    QList<Review> reviews;
};

// The share taken from each sale; the seller keeps the other 80%.
constexpr double kCommission = 0.2;

struct Market {
    std::vector<Resource> resources;
    // Being a set, it holds a given account and slug once, which makes buying again harmless.
    std::set<std::pair<qint64, QString>> purchases;  // account id, slug
    std::map<qint64, qint64> withdrawnCents;          // account id -> paid out already
};

std::vector<Resource> seededResources() {
    const QString seller = QStringLiteral("seller@quorvin.test");
    const QString teacher = QStringLiteral("teacher@quorvin.test");
    return {
        {"fractions-starter-pack", "Fractions Starter Pack", "Mathematics", "B4", "worksheet", 499, false, seller,
         "Kwame Adjei", 128,
         "Twelve worksheets that take learners from halves and quarters to adding fractions with like denominators.",
         {{"Ama Mensah", 5, "My class loved the pizza problems."}, {"Yaw Asante", 4, ""}, {"Mei Lin Tan", 5, "Clear and well paced."}}},
        {"photosynthesis-slides", "Photosynthesis in 20 Slides", "Science", "JHS 1", "slides", 799, false, seller,
         "Kwame Adjei", 64, "A complete lesson deck with diagrams, a starter question and an exit ticket.",
         {{"Efua Owusu", 4, "Good diagrams."}}},
        {"times-tables-quiz", "Times Tables Speed Quiz", "Mathematics", "B3", "quiz", 0, true, teacher, "Ama Mensah", 342,
         "Forty quick questions on the 2 to 12 times tables, with an answer key.", {}},
        {"phonics-posters", "Phonics Sound Posters", "English", "KG 2", "poster", 1299, false, seller, "Kwame Adjei", 21,
         "Twenty-six colourful posters, one for each letter sound.", {}},
        {"ghana-history-timeline", "Ghana History Timeline", "Social Studies", "B6", "poster", 0, true, "", "", 87,
         "A printable timeline from the Ghana Empire to independence in 1957.",
         {{"Kofi Boateng", 5, "Great for revision."}}},
        {"reading-comprehension-set", "Reading Comprehension Set", "English", "B5", "worksheet", 350, false, seller,
         "Kwame Adjei", 9, "", {}},
        {"algebra-basics-quiz", "Algebra Basics Quiz", "Mathematics", "JHS 2", "quiz", 0, false, teacher, "Ama Mensah", 0,
         "Ten questions on simplifying expressions. Free while in preview.", {}},
    };
}

// Used for sorting and earnings, while clients are sent priceCents and isFree as stored.
qint64 effectivePrice(const Resource& r) { return r.isFree ? 0 : r.priceCents; }

Json summary(const Resource& r, const Account& user, const Market& m) {
    // The average is rounded to two decimals: ratings 5, 4 and 5 sum to 14, 14 / 3 * 100 rounds to
    // 467, and the result is 4.67. Without reviews it is 0.0, which avoids dividing by zero.
    double ratingSum = 0;
    for (const Review& rv : r.reviews) ratingSum += rv.rating;
    const qsizetype ratings = r.reviews.size();
    Json j = {
        {"slug", s(r.slug)},
        {"title", s(r.title)},
        {"subject", r.subject.isEmpty() ? Json() : Json(s(r.subject))},
        {"grade", r.grade.isEmpty() ? Json() : Json(s(r.grade))},
        {"type", s(r.type)},
        {"price_cents", r.priceCents},
        {"currency", "USD"},
        {"is_free", r.isFree},
        {"seller", r.sellerName.isEmpty() ? Json() : Json(s(r.sellerName))},
        {"rating_avg", ratings ? std::round(ratingSum / double(ratings) * 100) / 100 : 0.0},
        {"rating_count", ratings},
        {"sales_count", r.salesCount},
        {"purchased", m.purchases.count({user.id, r.slug}) > 0},
    };
    return j;
}

// The ".txt" ending has to agree with the download route, which strips it to get the slug back.
QString fileUrl(const Data& data, const Resource& r) {
    return data.origin.resolved(QUrl(QStringLiteral("/sandbox/files/") + r.slug + QStringLiteral(".txt"))).toString();
}

Json detail(const Resource& r, const Account& user, const Market& m, const Data& data) {
    Json j = summary(r, user, m);
    j["description"] = r.description.isEmpty() ? Json() : Json(s(r.description));
    // Reads the flag that summary() has just set, so that key must keep its name. The seller
    // counts as an owner too, with letter case in the email ignored; anyone else gets a null
    // file_url.
    const bool owns = j["purchased"].get<bool>() || r.sellerEmail.compare(user.email, Qt::CaseInsensitive) == 0;
    j["file_url"] = owns ? Json(s(fileUrl(data, r))) : Json();
    Json reviews = Json::array();
    for (const Review& rv : r.reviews)
        reviews.push_back({{"user", s(rv.user)}, {"rating", rv.rating},
                           {"comment", rv.comment.isEmpty() ? Json() : Json(s(rv.comment))}});
    j["reviews"] = reviews;
    return j;
}

// The pointer leads into the vector itself, so a change through it is kept. It stays valid because
// no handler adds or removes resources.
Resource* find(Market& m, const QString& slug) {
    for (Resource& r : m.resources)
        if (r.slug == slug) return &r;
    return nullptr;
}

const QStringList kTypes = {QStringLiteral("worksheet"), QStringLiteral("slides"), QStringLiteral("quiz"),
                            QStringLiteral("poster")};

}  // namespace

void addMarketplaceRoutes(Sandbox& sb) {
    // The handlers hold copies of this pointer, which keep the market alive after this function
    // has returned.
    auto m = std::make_shared<Market>();
    m->resources = seededResources();
    // The accounts must exist before the routes are added, or the seller starts with nothing
    // withdrawn.
    for (const Account& a : sb.data().accounts)
        if (a.email == QLatin1String("seller@quorvin.test")) m->withdrawnCents[a.id] = 25000;

    sb.userRoute("GET", "/marketplace", [m](Call& c) {
        const QString type = c.request.queryValue(QStringLiteral("type")).value_or(QString());
        const QString sort = c.request.queryValue(QStringLiteral("sort")).value_or(QStringLiteral("popular"));
        if (!type.isEmpty() && !kTypes.contains(type)) return invalid("type", QStringLiteral("The selected type is invalid."));
        if (sort != QLatin1String("popular") && sort != QLatin1String("price_low"))
            return invalid("sort", QStringLiteral("The selected sort is invalid."));
        // Sorting pointers leaves the stored order alone, and that order settles ties in later
        // requests.
        std::vector<const Resource*> list;
        for (const Resource& r : m->resources)
            if (type.isEmpty() || r.type == type) list.push_back(&r);
        // A stable sort keeps equal items in stored order. By price, the three resources that cost
        // 0 come first, in the order they were seeded, followed by the one at 350.
        std::stable_sort(list.begin(), list.end(), [&](const Resource* a, const Resource* b) {
            return sort == QLatin1String("popular") ? a->salesCount > b->salesCount : effectivePrice(*a) < effectivePrice(*b);
        });
        Json out = Json::array();
        for (const Resource* r : list) out.push_back(summary(*r, *c.user, *m));
        return ok({{"resources", out}});
    });

    sb.userRoute("GET", "/marketplace/{slug}", [m](Call& c) {
        const Resource* r = find(*m, c.args.value(QStringLiteral("slug")));
        if (!r) return fail(404, QStringLiteral("That resource is no longer listed."));
        return ok(detail(*r, *c.user, *m, c.data));
    });

    sb.userRoute("POST", "/marketplace/{slug}/purchase", [m](Call& c) {
        Resource* r = find(*m, c.args.value(QStringLiteral("slug")));
        if (!r) return fail(404, QStringLiteral("That resource is no longer listed."));
        if (r->sellerEmail.compare(c.user->email, Qt::CaseInsensitive) == 0)
            return invalid("slug", QStringLiteral("This is your own resource."));
        // insert() reports true only for a new pair, so a repeat purchase leaves the sales count
        // as it is and still returns the link.
        if (m->purchases.insert({c.user->id, r->slug}).second) ++r->salesCount;
        return ok({{"purchased", true}, {"file_url", s(fileUrl(c.data, *r))}});
    });

    // Registered after "{slug}", so these two win over it.
    sb.userRoute("GET", "/marketplace/mine", [m](Call& c) {
        Json out = Json::array();
        for (const Resource& r : m->resources)
            if (r.sellerEmail.compare(c.user->email, Qt::CaseInsensitive) == 0) out.push_back(summary(r, *c.user, *m));
        return ok({{"resources", out}});
    });

    sb.userRoute("GET", "/marketplace/earnings", [m](Call& c) {
        qint64 earned = 0;
        qint64 sales = 0;
        for (const Resource& r : m->resources)
            if (r.sellerEmail.compare(c.user->email, Qt::CaseInsensitive) == 0) {
                sales += r.salesCount;
                // Rounded for each resource, not once on the total. Fractions Starter Pack brings
                // 499 * 128 = 63872 cents, and 80% of that is 51097.6, which counts as 51098.
                earned += qint64(std::llround(double(effectivePrice(r) * r.salesCount) * (1 - kCommission)));
            }
        // The index operator adds a 0 entry for an account that has none. Taking the smaller value
        // keeps the available amount from going below zero. With the seeded sales the seller has
        // earned 116350, so 25000 withdrawn leaves 91350.
        const qint64 withdrawn = std::min(earned, m->withdrawnCents[c.user->id]);
        return ok({{"earned_cents", earned}, {"available_cents", earned - withdrawn}, {"sales_count", sales},
                   {"commission_rate", kCommission}, {"currency", "USD"}});
    });

    sb.publicRoute("GET", "/sandbox/files/{file}", [m](Call& c) {
        QString file = c.args.value(QStringLiteral("file"));
        if (!file.endsWith(QLatin1String(".txt"))) return fail(404, QStringLiteral("Not found."));
        // The test above ensures that there are four characters to drop; what remains is the slug.
        file.chop(4);
        const Resource* r = find(*m, file);
        if (!r) return fail(404, QStringLiteral("Not found."));
        return Reply::raw(200, "text/plain; charset=utf-8",
                          QStringLiteral("%1\n\nA sandbox copy of this resource. The real platform delivers the file here.\n")
                              .arg(r->title)
                              .toUtf8());
    });
}

}  // namespace sandbox
