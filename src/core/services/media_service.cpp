#include "core/services/media_service.h"

#include "core/json/json_read.h"
#include "core/network/api_client.h"

namespace {

Callback<Json> member(const char* key, Callback<QString> done) {
    return [key, done = std::move(done)](Result<Json> r) {
        done(r.ok() ? Result<QString>(JsonReader(r.value()).text(key, QString())) : r.failureAs<QString>());
    };
}

}  // namespace

MediaService::MediaService() : api_(&ApiClient::instance()) {}
MediaService::MediaService(ApiClient& api) : api_(&api) {}

void MediaService::ocr(const QString& imageBase64, QObject* context, Callback<QString> done) const {
    api_->post("/documents/ocr", Json{{"image", sstr(imageBase64)}}, context, member("text", std::move(done)));
}

void MediaService::generateImage(const QString& prompt, QObject* context, Callback<QString> done) const {
    api_->post("/ai/image", Json{{"prompt", sstr(prompt)}}, context, member("url", std::move(done)));
}
