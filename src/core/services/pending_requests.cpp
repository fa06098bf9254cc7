/*
 * Keeps the set of keys whose requests are running: begin() claims a key, end() frees it and
 * announces that.
 */
#include "core/services/pending_requests.h"

#include "core/app/quorvin_app.h"

PendingRequests& PendingRequests::instance() { return QuorvinApp::current().get<PendingRequests>(); }

std::shared_ptr<PendingRequests> PendingRequests::createDefault() { return std::make_shared<PendingRequests>(); }

bool PendingRequests::begin(const QString& key) {
    if (keys_.contains(key)) return false;
    keys_.insert(key);
    return true;
}

void PendingRequests::end(const QString& key) {
    // A key that is not pending ends silently.
    if (keys_.remove(key)) Q_EMIT ended(key);
}
