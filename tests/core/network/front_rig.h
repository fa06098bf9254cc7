#pragma once

#include "core/network/api_client.h"
#include "core/services/reverb_service.h"
#include "core/storage/token_store.h"
#include "support/app_window.h"
#include "support/front_servers.h"
#include "support/pusher_server.h"
#include "support/test_backend.h"
#include "support/test_scope.h"

#include <QSslConfiguration>
#include <QStandardPaths>
#include <QtTest>

#include <memory>
#include <optional>

namespace quorvin::test {

// The names the client reaches the front by when a proxy resolves them.
inline const QStringList kFrontHosts{QStringLiteral("api.quorvin.test"), QStringLiteral("realtime.quorvin.test"),
                                     QStringLiteral("blocked.quorvin.test")};
inline const QString kRealtimeKey = QStringLiteral("testappkey");
inline const QString kToken = QStringLiteral("tok-front-7");

// The test CA and a server certificate for 127.0.0.1 and kFrontHosts, made
// once per process; null when openssl is missing (`why` says so).
inline std::shared_ptr<TestTls> frontTls(QString* why) {
    static QString failure;
    static std::shared_ptr<TestTls> tls = TestTls::make(&failure, kFrontHosts);
    if (!tls && why) *why = failure;
    return tls;
}

// The test backend and real-time server of user 7 behind nginx, the
// client's scope pointed at nginx over TLS, the test CA trusted by this
// process's clients only while the rig lives (the product's checks stay as
// they are). A list ("/messages/threads") big enough to be gzipped.
struct FrontRig {
    TestScope scope;
    TestBackend backend;
    PusherServer realtime{kRealtimeKey};
    std::unique_ptr<NginxFront> front;
    QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QString why;
    bool missing = false;  // a program the rig needs is not installed

    explicit FrontRig(NginxFront::Settings settings = {}) {
        if (NginxFront::executable().isEmpty() || QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) {
            missing = true;
            why = QStringLiteral("nginx or openssl is not installed (scripts/setup installs them with the test set)");
            return;
        }
        const std::shared_ptr<TestTls> tls = frontTls(&why);
        if (!tls) return;
        QSslConfiguration::setDefaultConfiguration(tls->clientConfiguration());
        front = std::make_unique<NginxFront>(*tls, backend.port(), realtime.port(), settings);
        if (!front->ok()) {
            why = front->why();
            return;
        }
        backend.reply("POST", "/auth/login", Reply::json(signedInReply(userJson(QStringLiteral("teacher")), kToken)));
        BackendJson threads = BackendJson::array();
        for (int i = 1; i <= 40; ++i)
            threads.push_back({{"user_id", 100 + i}, {"name", "Colleague " + std::to_string(i)},
                               {"last_message", "See you at the staff meeting"}, {"unread", i % 3}});
        backend.reply("GET", "/messages/threads", Reply::json({{"threads", threads}}));
        addBroadcastAuthRoute(backend, realtime, [](const QString& token) -> std::optional<qint64> {
            if (token == kToken) return 7;
            return std::nullopt;
        });
        useApi(front->apiUrl());
        scope.provide(std::make_shared<ReverbEndpoint>(ReverbEndpoint{front->realtimeUrl(kRealtimeKey)}));
    }
    ~FrontRig() { QSslConfiguration::setDefaultConfiguration(saved); }

    bool ok() const { return front && front->ok(); }

    // The scope's client on `base`, with the stored token, as the product builds it.
    void useApi(const QUrl& base) {
        ApiClient::Options o;
        o.connectTimeoutMs = 5000;
        o.receiveTimeoutMs = 10000;
        o.token = [] { return TokenStore::token(); };
        scope.provide(std::make_shared<ApiClient>(base, o));
    }
};

// Skips the test, saying why, where a program the rig needs is not
// installed; fails it when the rig could not be built otherwise.
#define QUORVIN_REQUIRE(rig)                                                            \
    do {                                                                                \
        if ((rig).missing) QSKIP(qPrintable(QStringLiteral("SKIP: ") + (rig).why));     \
        if (!(rig).ok()) QFAIL(qPrintable((rig).why));                                  \
    } while (false)

}  // namespace quorvin::test
