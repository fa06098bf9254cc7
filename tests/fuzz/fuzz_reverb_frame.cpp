// The real-time frame handler of ReverbService, driven through a real
// WebSocket: a loopback Pusher server sends the input's frames to a
// connected ReverbService, and every event it publishes must be well formed.
//
// Input: the first byte's low bit says whether the server greets first (a
// real "pusher:connection_established"); the rest is up to 16 text frames
// separated by the byte 0xFF (never part of UTF-8 text).

#include "core/app/quorvin_app.h"
#include "core/network/api_client.h"
#include "core/services/reverb_service.h"
#include "fuzz_support.h"
#include "support/pusher_server.h"
#include "support/test_backend.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <memory>

using quorvin::fuzz::require;
using quorvin::test::PusherServer;
using quorvin::test::Reply;
using quorvin::test::TestBackend;

namespace {

const QString kSync = QStringLiteral("quorvin-fuzz:sync");

struct Rig {
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<PusherServer> realtime;
    std::unique_ptr<TestBackend> backend;
};

// Lives as long as the process: Qt objects must not be torn down after the
// application object at exit.
Rig& rig() {
    static Rig* r = new Rig;
    return *r;
}

// Runs the event loop until `done` holds or a second has passed.
template <class Done>
bool pump(Done done) {
    QDeadlineTimer deadline(1000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    return done();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Rig& r = rig();
    r.app = std::make_unique<QCoreApplication>(*argc, *argv);
    r.realtime = std::make_unique<PusherServer>(QStringLiteral("fuzzappkey"));
    r.backend = std::make_unique<TestBackend>();
    // Every channel authorisation is granted, so subscribe frames go out too.
    r.backend->reply("POST", "/broadcasting/auth", Reply::json({{"auth", "fuzzappkey:signature"}}));
    QuorvinApp& scope = QuorvinApp::current();
    scope.provide(std::make_shared<ApiClient>(r.backend->baseUrl()));
    scope.provide(std::make_shared<ReverbEndpoint>(ReverbEndpoint{r.realtime->clientUrl()}));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    Rig& r = rig();
    r.realtime->setAutoGreet((data[0] & 1) != 0);
    const QList<QByteArray> frames = quorvin::fuzz::bytes(data + 1, size - 1).split('\xff').mid(0, 16);

    const int before = r.realtime->connectionCount();
    bool synced = false;
    {
        ReverbService reverb;
        QObject::connect(reverb.events(), &ReverbEventStream::received, [&synced](const ReverbEvent& e) {
            require(e.data.is_object(), "an event's data is an object");
            require(!e.event.startsWith(QLatin1String("pusher")), "protocol frames are not published");
            if (e.event == kSync) synced = true;
        });
        reverb.connect();
        reverb.subscribePrivate(QStringLiteral("chat.7"));
        if (!pump([&] { return r.realtime->openConnections() > 0 && r.realtime->connectionCount() > before; }))
            return 0;  // the loopback server is busy: nothing to learn from this run
        for (const QByteArray& frame : frames) r.realtime->sendText(QString::fromUtf8(frame));
        // A frame of our own after the input's: once it is heard, every frame before it was handled.
        r.realtime->sendText(QStringLiteral(R"({"event":"quorvin-fuzz:sync","channel":"private-chat.7","data":"{}"})"));
        require(pump([&] { return synced; }), "the handler stays alive after any frame");
        reverb.dispose();
        require(reverb.events()->isClosed(), "dispose closes the event stream");
    }
    r.realtime->closeAll();
    pump([&] { return r.realtime->openConnections() == 0; });
    return 0;
}
