/*
 * Asks the server for the newest desktop build and keeps the resulting offer, or none, in one
 * observable value. check() starts the request, its callback decides whether the build is an
 * offer, and publish() is the one way a result reaches available_. dismiss() records a build
 * number in the preferences, which later checks read back.
 */
#include "core/services/update_service.h"

#include "core/app/build_settings.h"
#include "core/app/quorvin_app.h"
#include "core/json/json_read.h"
#include "core/network/api_client.h"
#include "core/storage/preference_store.h"

UpdateService::UpdateService() : available_(std::make_shared<const UpdateAvailable>()) {}

UpdateService& UpdateService::instance() { return QuorvinApp::current().get<UpdateService>(); }

std::shared_ptr<UpdateService> UpdateService::createDefault() { return std::shared_ptr<UpdateService>(new UpdateService); }

void UpdateService::publish(std::optional<UpdateInfo> info) {
    if (!info && !available_.state().info) return;  // none stays none without a notice
    available_.emit(UpdateAvailable{std::move(info)});
}

void UpdateService::check() {
    removeStartedUpdateDirs();
    // Two checks in a row take 1 and 2; when the answer to the first arrives late it finds
    // generation_ at 2 and is dropped, so it cannot overwrite the newer result.
    const int generation = ++generation_;
    ApiClient::instance().get("/app/version", this, [this, generation](Result<Json> r) {
        if (generation != generation_ || !r.ok()) return;
        const Json* windows = JsonReader(r.value()).find("windows");
        if (!windows || !windows->is_object()) return;
        JsonReader w(*windows);
        const qint64 build = w.integer("build", 0);
        if (!w.ok()) return;
        if (build <= BuildSettings::clientBuild) {
            publish(std::nullopt);
            return;
        }
        UpdateInfo info;
        info.version = w.text("version", QString());
        info.build = build;
        info.url = w.text("url", QString());
        info.notes = w.text("notes", QString());
        info.mandatory = w.flag("mandatory");
        if (!w.ok()) return;
        // Only the exact build put off stays hidden: after dismissing 11, build 12 is offered, and
        // a mandatory 11 is shown regardless.
        if (!info.mandatory && PreferenceStore::instance().integer(PreferenceKeys::dismissedBuild) == build) {
            publish(std::nullopt);
            return;
        }
        publish(std::move(info));
    });
}

void UpdateService::dismiss(const UpdateInfo& info) {
    PreferenceStore::instance().setInteger(PreferenceKeys::dismissedBuild, info.build);
    publish(std::nullopt);
}

UpdateCancel UpdateService::apply(const UpdateInfo& info, UpdateProgress progress, QObject* context,
                                  Callback<Unit> done) {
    return applyDesktopUpdate(info.url, std::move(progress), context, std::move(done));
}
