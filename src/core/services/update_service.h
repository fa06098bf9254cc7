#pragma once

#include "core/app/cubit.h"
#include "core/network/api_result.h"
#include "core/services/update_apply_io.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The update the server offers, from the "windows" object of GET "/app/version".
struct UpdateInfo {
    QString platform = QStringLiteral("windows");
    QString version;      // shown to the user
    qint64 build = 0;     // compared with BuildSettings::clientBuild
    QString url;          // the installer's address
    QString notes;
    bool mandatory = false;
};

// The value of UpdateService::available(): the offer, or none.
struct UpdateAvailable {
    std::optional<UpdateInfo> info;
};

// Offers, puts off and applies desktop updates. One per process:
//
//   UpdateService::instance().check();                        // the shell, once per shell
//   QObject::connect(&UpdateService::instance().available(), &CubitBase::changed, ...);
//   UpdateService::instance().dismiss(info);                  // "Later"
//   UpdateCancel cancel = UpdateService::instance().apply(info, progress, this, done);  // "Update"
class UpdateService : public QObject {
    Q_OBJECT
public:
    static UpdateService& instance();
    static std::shared_ptr<UpdateService> createDefault();

    // Absent at creation; set by check(), cleared by dismiss().
    Cubit<UpdateAvailable>& available() { return available_; }

    // Removes the directories of installers started earlier, then
    // GET "/app/version" through ApiClient. A "windows" build above the
    // client's own is offered, unless it is the one put off with "Later" and
    // not mandatory; build 2 or less clears the offer. A reply without a
    // "windows" object, any failure, or an answer to an older check changes nothing.
    void check();
    // Stores the build under "update.dismissed_build" and clears the offer
    // (also when the store cannot be written: the offer then comes back next time).
    void dismiss(const UpdateInfo& info);
    // applyDesktopUpdate of the info's address. An empty address fails like
    // any address that is not https. Calls back only by failing (ApiException);
    // the returned function cancels the update.
    UpdateCancel apply(const UpdateInfo& info, UpdateProgress progress, QObject* context, Callback<Unit> done);

private:
    UpdateService();
    void publish(std::optional<UpdateInfo> info);

    Cubit<UpdateAvailable> available_;
    int generation_ = 0;
};
