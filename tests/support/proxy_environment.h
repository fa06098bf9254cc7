#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>
#include <QtGlobal>

#include <optional>
#include <utility>

namespace quorvin::test {

// The desktop's proxy setting (http_proxy, https_proxy; no_proxy cleared)
// while this lives, as a user's session would have it; the old values after.
//
//   ProxyEnvironment proxy(QUrl("http://alice:secret@127.0.0.1:3128"));
class ProxyEnvironment {
public:
    explicit ProxyEnvironment(const QUrl& proxy) {
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                                 "no_proxy", "NO_PROXY"}) {
            saved_.push_back({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
            qunsetenv(name);
        }
        const QByteArray url = proxy.toEncoded();
        qputenv("http_proxy", url);
        qputenv("https_proxy", url);
    }
    ~ProxyEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value) qputenv(name, *value);
            else qunsetenv(name);
        }
    }
    ProxyEnvironment(const ProxyEnvironment&) = delete;
    ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;

private:
    QList<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

}  // namespace quorvin::test
