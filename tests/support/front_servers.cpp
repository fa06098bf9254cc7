/*
 * Starts a real nginx or squid on loopback ports, so that tests can put a TLS front or a proxy
 * between client and backend. Each constructor finds the program, writes its configuration into a
 * temporary directory, starts it and waits until its ports accept connections; the destructor
 * stops it. Nothing is thrown: a constructor that gives up leaves the reason in its `why` text.
 * The URL methods build addresses from the chosen ports, and the access logs are read back from
 * the same directory.
 */
#include "support/front_servers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

namespace quorvin::test {

namespace {

// Debian puts daemons in sbin, which a user's PATH may lack.
QString findDaemon(const QString& name) {
    // The user's PATH wins over the sbin directories; the result is empty when the program is in
    // neither.
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty()) found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return found;
}

bool writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions, QString* why) {
    QFile f(path);
    // A short write counts as a failure too, so a server is not started on half a configuration.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size()) {
        *why = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    f.close();
    f.setPermissions(permissions);
    return true;
}

// The last 2000 bytes, where a server that gave up usually says why; empty when there is no log to
// read.
QByteArray tail(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().right(2000);
}

// A missing log gives an empty list. Skipping empty parts drops the piece after the final newline,
// so "a\nb\n" gives two lines, not three.
QStringList lines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A real connection attempt, limited to 200 ms, since a started process does not yet mean a
// listening port.
bool accepting(quint16 port) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    const bool up = s.waitForConnected(200);
    s.abort();
    return up;
}

// Starts `program` with its output into `log` and waits until every port
// accepts connections, or it stops, or 15 s have gone.
bool startAndWait(QProcess& p, const QString& program, const QStringList& args, const QString& log,
                  const QList<quint16>& ports, QString* why) {
    p.setStandardOutputFile(log);
    p.setStandardErrorFile(log);
    p.start(program, args);
    if (!p.waitForStarted(5000)) {
        *why = QStringLiteral("%1 did not start: %2").arg(program, p.errorString());
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 15000) {
        // Looked at before the ports, so a server that rejects its configuration ends the wait at
        // once, with the end of its log as the reason.
        if (p.state() == QProcess::NotRunning) {
            *why = QStringLiteral("%1 stopped: %2").arg(program, QString::fromLocal8Bit(tail(log)));
            return false;
        }
        if (std::all_of(ports.begin(), ports.end(), accepting)) return true;
        // Paces the polling and also lets QProcess notice an exit, which it could not do here
        // without an event loop.
        p.waitForFinished(100);
    }
    *why = QStringLiteral("%1 did not listen within 15 s: %2").arg(program, QString::fromLocal8Bit(tail(log)));
    return false;
}

// Asks first and kills after 5 s, so a hanging server holds up the test by about 7 s at most. Does
// nothing for a process that never started.
void stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(2000);
    }
}

// Readable by the unprivileged user a daemon started as root changes to.
constexpr QFile::Permissions kShared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;

}  // namespace

// Port 0 lets the system choose. The probe is closed again so that the server can bind the port
// itself; 0 is returned when listening fails.
quint16 freeLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

QString NginxFront::executable() { return findDaemon(QStringLiteral("nginx")); }

NginxFront::NginxFront(const TestTls& tls, quint16 backendPort, quint16 realtimePort)
    : NginxFront(tls, backendPort, realtimePort, Settings{}) {}

// Every early return has put its reason into `why_`, either here or through writeFile().
NginxFront::NginxFront(const TestTls& tls, quint16 backendPort, quint16 realtimePort, Settings settings)
    : settings_(settings) {
    const QString nginx = executable();
    if (nginx.isEmpty()) {
        why_ = QStringLiteral("nginx is not installed (scripts/setup installs it with the test set)");
        return;
    }
    if (!dir_.isValid()) {
        why_ = QStringLiteral("no temporary directory");
        return;
    }
    port_ = freeLoopbackPort();
    const QString d = dir_.path();
    // Each arg() fills the lowest number still open, so the chain below must follow the numbers,
    // not the order in the text. With daemon and master process off, nginx stays the one process
    // that QProcess started and stop() can end. /api/ goes to the backend and /app/ to the
    // realtime server with its upgrade headers, while /moved/api/x?a=1 is answered with a 307 to
    // /api/x?a=1.
    const QByteArray conf = QStringLiteral(R"(daemon off;
master_process off;
pid %1/nginx.pid;
error_log %1/error.log warn;
events { worker_connections 128; }
http {
  log_format quorvin '$request_method $request_uri $status $server_protocol $gzip_ratio';
  access_log %1/access.log quorvin;
  client_body_temp_path %1/body;
  proxy_temp_path %1/proxy;
  fastcgi_temp_path %1/fastcgi;
  uwsgi_temp_path %1/uwsgi;
  scgi_temp_path %1/scgi;
  keepalive_timeout %4s;
  client_max_body_size %5k;
  gzip on;
  gzip_types application/json;
  gzip_min_length 256;
  gzip_proxied any;
  map $http_upgrade $connection_upgrade { default upgrade; '' close; }
  server {
    listen 127.0.0.1:%2 ssl http2;
    ssl_certificate %1/server.pem;
    ssl_certificate_key %1/server.key;
    location /api/ {
      proxy_pass http://127.0.0.1:%3;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_read_timeout %6s;
    }
    location ~ ^/moved(?<rest>/api/.*)$ {
      return 307 $rest$is_args$args;
    }
    location /app/ {
      proxy_pass http://127.0.0.1:%7;
      proxy_http_version 1.1;
      proxy_set_header Upgrade $http_upgrade;
      proxy_set_header Connection $connection_upgrade;
      proxy_read_timeout %8s;
    }
  }
}
)")
                               .arg(d)
                               .arg(port_)
                               .arg(backendPort)
                               .arg(settings_.keepAliveS)
                               .arg(settings_.maxBodyKiB)
                               .arg(settings_.apiReadTimeoutS)
                               .arg(realtimePort)
                               .arg(settings_.socketReadTimeoutS)
                               .toUtf8();
    // The private key is among these files. In server.pem the server's own certificate has to come
    // first and the CA after it, as nginx expects of a chain.
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    if (!writeFile(d + QStringLiteral("/nginx.conf"), conf, ownerOnly, &why_) ||
        !writeFile(d + QStringLiteral("/server.pem"), tls.serverCertificate.toPem() + tls.ca.toPem(), ownerOnly, &why_) ||
        !writeFile(d + QStringLiteral("/server.key"), tls.serverKey.toPem(), ownerOnly, &why_))
        return;
    // -e sends errors from before the configuration is read to the temporary directory too,
    // instead of nginx's built-in log path.
    ok_ = startAndWait(process_, nginx,
                       {QStringLiteral("-p"), d, QStringLiteral("-e"), d + QStringLiteral("/error.log"),
                        QStringLiteral("-c"), d + QStringLiteral("/nginx.conf")},
                       d + QStringLiteral("/out.log"), {port_}, &why_);
}

NginxFront::~NginxFront() { stop(process_); }

QUrl NginxFront::apiUrl(const QString& host, const QString& prefix) const {
    // `prefix` goes between port and /api: "/moved" gives a URL that nginx answers with the
    // redirect.
    return QUrl(QStringLiteral("https://%1:%2%3/api").arg(host).arg(port_).arg(prefix));
}

QUrl NginxFront::realtimeUrl(const QString& key, const QString& host) const {
    return QUrl(QStringLiteral("wss://%1:%2/app/%3?protocol=7&client=quorvin-test&version=1.0").arg(host).arg(port_).arg(key));
}

// nginx writes a line when a request ends, so a WebSocket that is still open is not listed yet.
QStringList NginxFront::accessLog() const { return lines(dir_.path() + QStringLiteral("/access.log")); }

QString SquidProxy::executable() { return findDaemon(QStringLiteral("squid")); }

// `missing` is set only when squid or its password helper is not installed, which lets a caller
// tell that apart from a squid that failed to run.
SquidProxy::SquidProxy(const QStringList& hosts) {
    const QString squid = executable();
    if (squid.isEmpty()) {
        missing = true;
        why = QStringLiteral("squid is not installed (scripts/setup installs it with the test set)");
        return;
    }
    const QString helper = QStringLiteral("/usr/lib/squid/basic_ncsa_auth");
    if (!QFile::exists(helper)) {
        missing = true;
        why = QStringLiteral("squid's %1 is not installed (scripts/setup installs it with the test set)").arg(helper);
        return;
    }
    if (!dir_.isValid()) {
        why = QStringLiteral("no temporary directory");
        return;
    }
    const QString d = dir_.path();
    // squid started as root reads and writes here as its own user.
    QFile::setPermissions(d, kShared | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    // The first port is free again once its probe closes, so the second probe may be given the
    // same one; it is repeated until the two differ.
    openPort_ = freeLoopbackPort();
    signInPort_ = freeLoopbackPort();
    while (signInPort_ == openPort_) signInPort_ = freeLoopbackPort();

    // Maps each test host to loopback, so squid can resolve names that no DNS server knows.
    QByteArray hostsFile;
    for (const QString& h : hosts) hostsFile += "127.0.0.1 " + h.toLatin1() + '\n';
    // "secret", MD5-crypt, as `openssl passwd -1 -salt quorvin secret` writes it.
    const QByteArray passwd = "alice:$1$quorvin$GlhfMCWfu489tAaSZpbiQ1\n";
    // Squid takes the first http_access rule that matches, so the order matters: the blocked host
    // is refused on both ports, then the open port lets everything through, then the sign-in port
    // asks for a login. The shutdown lifetime of 0 lets stop() end squid without waiting for open
    // connections.
    const QByteArray conf = QStringLiteral(R"(http_port 127.0.0.1:%2 name=open
http_port 127.0.0.1:%3 name=signin
pid_filename none
cache_log /dev/null
access_log stdio:%1/access.log
cache deny all
cache_mem 8 MB
hosts_file %1/hosts
visible_hostname quorvin-test-proxy
pinger_enable off
shutdown_lifetime 0 seconds
auth_param basic program %4 %1/passwd
auth_param basic realm School network
acl open_port myportname open
acl signin_port myportname signin
acl signed_in proxy_auth REQUIRED
acl blocked dstdomain blocked.quorvin.test
http_access deny blocked
http_access allow open_port
http_access allow signin_port signed_in
http_access deny all
)")
                               .arg(d)
                               .arg(openPort_)
                               .arg(signInPort_)
                               .arg(helper)
                               .toUtf8();
    // The access log is created beforehand and writable for others, because a squid started as
    // root writes it as its own user.
    if (!writeFile(d + QStringLiteral("/squid.conf"), conf, kShared, &why) ||
        !writeFile(d + QStringLiteral("/hosts"), hostsFile, kShared, &why) ||
        !writeFile(d + QStringLiteral("/passwd"), passwd, kShared, &why) ||
        !writeFile(d + QStringLiteral("/access.log"), {}, kShared | QFile::WriteGroup | QFile::WriteOther, &why))
        return;
    // -N keeps squid in the foreground, so `process_` is the server itself. Both ports must accept
    // before the proxy counts as running.
    ok_ = startAndWait(process_, squid,
                       {QStringLiteral("-N"), QStringLiteral("-d"), QStringLiteral("1"), QStringLiteral("-f"),
                        d + QStringLiteral("/squid.conf")},
                       d + QStringLiteral("/out.log"), {openPort_, signInPort_}, &why);
}

SquidProxy::~SquidProxy() { stop(process_); }

QUrl SquidProxy::openUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(openPort_)); }

// `userInfo` has the form "user:password". When it is empty the URL carries no login, and squid
// answers 407 for a host that is not blocked.
QUrl SquidProxy::signInUrl(const QString& userInfo) const {
    QUrl url = openUrl();
    url.setPort(signInPort_);
    url.setUserInfo(userInfo);
    return url;
}

QStringList SquidProxy::accessLog() const { return lines(dir_.path() + QStringLiteral("/access.log")); }

}  // namespace quorvin::test
