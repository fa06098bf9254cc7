#include "sandbox/sandbox.h"
#include "support/pusher_server.h"

namespace sandbox {

void addRealtimeRoutes(Sandbox& sb) {
    // A signed-in user may join only the own chat channel, "private-chat.<id>".
    sb.userRoute("POST", "/broadcasting/auth", [](Call& c) {
        if (!c.data.realtime) return fail(503, QStringLiteral("The real-time server is not running."));
        return quorvin::test::broadcastAuthReply(*c.data.realtime, c.user->id, c.request);
    });
}

}  // namespace sandbox
