#include "core/storage/device_info.h"

#include "core/app/quorvin_app.h"
#include "core/storage/preference_store.h"

#include <QUuid>

namespace {

// The identifier in memory, one per application scope.
struct DeviceIdentity {
    static std::shared_ptr<DeviceIdentity> createDefault() { return std::make_shared<DeviceIdentity>(); }
    QString id;
};

QString newDeviceId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

}  // namespace

void DeviceInfo::init() {
    PreferenceStore& prefs = PreferenceStore::instance();
    QString id = prefs.string(PreferenceKeys::deviceId).value_or(QString());
    if (id.isEmpty()) {
        id = newDeviceId();
        // When this write fails the id lives in memory only, and the next run
        // tries again.
        prefs.setString(PreferenceKeys::deviceId, id);
    }
    QuorvinApp::current().get<DeviceIdentity>().id = id;
}

QString DeviceInfo::deviceId() {
    if (QuorvinApp::current().get<DeviceIdentity>().id.isEmpty()) init();
    return QuorvinApp::current().get<DeviceIdentity>().id;
}

bool DeviceInfo::isOnboarded() { return PreferenceStore::instance().boolean(PreferenceKeys::onboarded).value_or(false); }

void DeviceInfo::setOnboarded() { PreferenceStore::instance().setBool(PreferenceKeys::onboarded, true); }
