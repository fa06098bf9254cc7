#pragma once

#include "core/network/api_result.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The platform's protected per-user credential storage (Secret Service,
// Keychain, Credential Manager through qtkeychain). Every operation answers
// later on the event loop, never inside the call, and only while `context`
// exists. Tests install an in-memory store through the application scope.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // The text stored under `key`; absent when there is none.
    virtual void read(const QString& key, QObject* context, Callback<std::optional<QString>> done) = 0;
    virtual void write(const QString& key, const QString& value, QObject* context, Callback<Unit> done) = 0;
    // Removing an entry that is not there succeeds.
    virtual void remove(const QString& key, QObject* context, Callback<Unit> done) = 0;
    // What kind of store this is, for diagnostics (never any stored value).
    virtual QString name() const = 0;

    static CredentialStore& instance();
    // qtkeychain under the service name "Quorvin", insecure fallback off.
    static std::shared_ptr<CredentialStore> createDefault();
};
