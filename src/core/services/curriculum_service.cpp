/*
 * Sends the curriculum requests through ApiClient and turns each reply into a value type by way of
 * readingReply, which joins the caller's callback to a static read method. The read methods fill a
 * Fields value and then move it into the finished object. The service's only state is the client
 * pointer set at construction, so its calls need no particular order, but that client has to stay
 * alive while calls are made.
 */
#include "core/services/curriculum_service.h"

#include "core/json/json_read.h"
#include "core/network/api_client.h"
#include "core/services/reply_reading.h"

// Passing a field's own initial value as the fallback keeps the defaults in one place, the header:
// a reply without "type" leaves "national", one without "standards_count" leaves 0.
CurriculumInfo CurriculumInfo::read(const JsonReader& r) {
    Fields f;
    f.code = r.text("code");
    f.name = r.text("name");
    f.authority = r.text("authority", QString());
    f.country = r.optText("country");
    f.type = r.text("type", f.type);
    f.standardsCount = r.integer("standards_count", f.standardsCount);
    return CurriculumInfo(std::move(f));
}

CurriculumDetail CurriculumDetail::read(const JsonReader& r) {
    return CurriculumDetail(Fields{r.texts("grades"), r.texts("subjects")});
}

StandardInfo StandardInfo::read(const JsonReader& r) {
    Fields f;
    f.code = r.text("code", QString());
    f.strand = r.text("strand", QString());
    f.outcome = r.text("outcome", QString());
    f.competency = r.optText("competency");
    f.bloom = r.optText("bloom");
    return StandardInfo(std::move(f));
}

TranslationResult TranslationResult::read(const JsonReader& r) {
    return TranslationResult(Fields{r.text("mapping", QString())});
}

CurriculumService::CurriculumService() : api_(&ApiClient::instance()) {}
CurriculumService::CurriculumService(ApiClient& api) : api_(&api) {}

void CurriculumService::list(QObject* context, Callback<QList<CurriculumInfo>> done) const {
    api_->get("/curricula", context, readingReply(std::move(done), [](const JsonReader& r) {
                  return r.list("curricula", &CurriculumInfo::read);
              }));
}

void CurriculumService::detail(const QString& code, QObject* context, Callback<CurriculumDetail> done) const {
    api_->get(ApiPath("/curricula").segment(code), context, readingReply(std::move(done), &CurriculumDetail::read));
}

void CurriculumService::standards(const QString& code, const std::optional<QString>& grade,
                                  const std::optional<QString>& subject, QObject* context,
                                  Callback<QList<StandardInfo>> done) const {
    // An unset filter adds no parameter, but one holding an empty string still does. Grade "5"
    // without a subject gives a query with the single entry grade = 5.
    ApiQuery query;
    if (grade) query.push_back({QStringLiteral("grade"), *grade});
    if (subject) query.push_back({QStringLiteral("subject"), *subject});
    api_->get(ApiPath("/curricula").segment(code).fixed("/standards"), query, context,
              readingReply(std::move(done), [](const JsonReader& r) { return r.list("standards", &StandardInfo::read); }));
}

void CurriculumService::translate(const QString& source, const QString& grade, const QString& subject,
                                  const QStringList& targets, QObject* context,
                                  Callback<TranslationResult> done) const {
    // Starting from an explicit array means an empty target list is still sent as [].
    Json codes = Json::array();
    for (const QString& t : targets) codes.push_back(sstr(t));
    const Json body = {{"source", sstr(source)}, {"grade", sstr(grade)}, {"subject", sstr(subject)}, {"targets", codes}};
    api_->post("/curriculum/translate", body, context, readingReply(std::move(done), &TranslationResult::read));
}
