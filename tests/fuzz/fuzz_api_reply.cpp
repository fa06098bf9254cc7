// A received reply on its way to the operation's result: the status and
// content-type mapping of ApiClient (unwrapReply), then every record reader
// of the services over the object it yields.
//
// Input: two bytes choose the status (100 to 599), one the content type, the
// rest is the body.

#include "core/json/json_read.h"
#include "core/network/api_reply.h"
#include "core/services/admin_api.h"
#include "core/services/ai_service.h"
#include "core/services/billing_service.h"
#include "core/services/communication_service.h"
#include "core/services/curriculum_service.h"
#include "core/services/dashboard_service.h"
#include "core/services/geo_service.h"
#include "core/services/marketplace_service.h"
#include "core/services/school_service.h"
#include "core/services/social_providers.h"
#include "fuzz_support.h"

#include <array>

using quorvin::fuzz::require;

namespace {

const std::array<QByteArray, 8> kContentTypes{
    "application/json", "application/json; charset=utf-8", "text/html", "", "application/problem+json",
    "text/plain", "TEXT/JSON", "application/vnd.api+json;q=1",
};

// Reads `j` as record R; the outcome is a value or a ReadError, never a crash.
template <class R>
void readAs(const Json& j) {
    const auto r = readRecord(j, [](JsonReader& reader) { return R::read(reader); });
    require(r.ok() || r.readError(), "a reading fails only with a ReadError");
}

template <class R>
void fromJsonAs(const Json& j) {
    const auto r = R::fromJson(j);
    require(r.ok() || r.readError(), "a reading fails only with a ReadError");
}

void aiResult(const Json& j) {
    const auto r = AiResult::parse(j);
    require(r.ok() || r.readError(), "a reading fails only with a ReadError");
}

void googleProvider(const Json& j) {
    const GoogleProvider p = GoogleProvider::fromReply(j);
    require(!p.enabled || (p.webClientId && !p.webClientId->isEmpty()), "enabled only with a client id");
}

// Every record the services read from a reply: one line each.
using Reader = void (*)(const Json&);
const Reader kReaders[] = {
    &readAs<AdminOverview>, &readAs<AdminUsers>,
    &readAs<Entitlements>, &fromJsonAs<Entitlements>, &readAs<PlanInfo>,
    &readAs<Announcement>, &readAs<ChatThread>, &readAs<ChatMessage>, &readAs<Contact>,
    &readAs<CurriculumInfo>, &readAs<CurriculumDetail>, &readAs<StandardInfo>, &readAs<TranslationResult>,
    &readAs<DashStat>, &fromJsonAs<DashboardData>, &fromJsonAs<GeoResult>,
    &readAs<MarketReview>, &readAs<MarketResource>, &fromJsonAs<MarketResource>,
    &readAs<SellerEarnings>, &fromJsonAs<SellerEarnings>,
    &readAs<SchoolDashboard>, &fromJsonAs<SchoolDashboard>, &readAs<StudentRec>, &readAs<InvoiceRec>,
    &aiResult, &googleProvider,
};

void readEverything(const Json& j) {
    for (Reader read : kReaders) read(j);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const int status = 100 + (data[0] | (data[1] << 8)) % 500;
    const QByteArray& contentType = kContentTypes[data[2] % kContentTypes.size()];
    const Result<Json> r = unwrapReply(status, contentType, quorvin::fuzz::bytes(data + 3, size - 3));

    if (status >= 400) {
        const ApiException* e = r.apiError();
        require(e && e->statusCode == status, "a status of 400 or more fails with that status");
        if (status >= 500) require(!e->message.isEmpty() && e->message.size() < 140, "5xx: a short message");
        return 0;
    }
    require(r.ok() && r.value().is_object(), "below 400 the result is an object");

    // Records are read from the reply itself and from the objects in it.
    const Json& body = r.value();
    readEverything(body);
    for (const auto& [key, value] : body.items()) {
        if (value.is_object()) readEverything(value);
        if (value.is_array())
            for (const Json& item : value)
                if (item.is_object()) readEverything(item);
    }
    return 0;
}
