// quorvin-sandbox: the sandbox backend on loopback, for running the client
// without the real platform.
//
//   quorvin-sandbox [--port 8765] [--providers ai,ocr,image,payments]
//                   [--realtime-port 8766] [--realtime-key quorvinapp]

#include "sandbox/sandbox.h"
#include "support/pusher_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// Returns 2 for a port that cannot be used and 1 when the backend cannot listen; otherwise it runs
// until the event loop ends.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvin-sandbox"));

    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral("Sandbox backend of the Quorvin client, on 127.0.0.1."));
    args.addHelpOption();
    QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
                            QStringLiteral("port"), QStringLiteral("8765"));
    QCommandLineOption providers(QStringLiteral("providers"),
                                 QStringLiteral("Configured providers, comma-separated (default: ai). "
                                                "Known: ai, ocr, image, payments."),
                                 QStringLiteral("list"), QStringLiteral("ai"));
    QCommandLineOption realtimePort(QStringLiteral("realtime-port"),
                                    QStringLiteral("Port of the real-time server (0: any free port)."),
                                    QStringLiteral("port"), QStringLiteral("8766"));
    QCommandLineOption realtimeKey(QStringLiteral("realtime-key"),
                                   QStringLiteral("Application key the real-time clients must use."),
                                   QStringLiteral("key"), QStringLiteral("quorvinapp"));
    args.addOption(port);
    args.addOption(providers);
    args.addOption(realtimePort);
    args.addOption(realtimeKey);
    // process() ends the program by itself on --help or an unknown option, so the code below only
    // sees options that parsed.
    args.process(app);

    bool portOk = false;
    const uint portNumber = args.value(port).toUInt(&portOk);
    // The range is checked before the cast to quint16, which would wrap silently: 70000 would
    // become port 4464. Text that is no number, such as "abc", fails through portOk.
    if (!portOk || portNumber > 65535) {
        std::fprintf(stderr, "quorvin-sandbox: --port must be a number from 0 to 65535\n");
        return 2;
    }
    const uint realtimePortNumber = args.value(realtimePort).toUInt(&portOk);
    if (!portOk || realtimePortNumber > 65535) {
        std::fprintf(stderr, "quorvin-sandbox: --realtime-port must be a number from 0 to 65535\n");
        return 2;
    }

    quorvin::test::TestBackend server(static_cast<quint16>(portNumber));
    if (!server.isListening()) {
        std::fprintf(stderr, "quorvin-sandbox: cannot listen on 127.0.0.1:%u: %s\n", portNumber,
                     qPrintable(server.errorString()));
        return 1;
    }
    // The signing secret is made anew for each run; clients never know it.
    quorvin::test::PusherServer realtime(args.value(realtimeKey), QString(), static_cast<quint16>(realtimePortNumber));
    // Without it the client's chat still works by polling, so the sandbox runs on.
    if (!realtime.isListening())
        std::fprintf(stderr, "quorvin-sandbox: real-time off: cannot listen on 127.0.0.1:%u: %s\n",
                     realtimePortNumber, qPrintable(realtime.errorString()));
    sandbox::Data data = sandbox::Data::seeded();
    // Data holds a plain pointer to this local server, which lives until main returns. The pointer
    // is set only when the server listens.
    if (realtime.isListening()) data.realtime = &realtime;
    // The option replaces the seeded providers instead of adding to them. Spaces and empty parts
    // are dropped: "ai, ocr,,image" gives ai, ocr and image.
    data.providers.clear();
    for (const QString& p : args.value(providers).split(QLatin1Char(','), Qt::SkipEmptyParts))
        data.providers.insert(p.trimmed());
    // The data is moved in here, so it has to be complete by now; later changes to the local
    // variable would not reach the routes.
    sandbox::Sandbox sb(server, std::move(data));
    sandbox::installAllRoutes(sb);

    // The address comes from the server, not from the option, since with --port 0 the system picks
    // the port.
    std::printf("quorvin-sandbox: listening on %s\n", qPrintable(server.baseUrl().toString()));
    if (realtime.isListening())
        std::printf("quorvin-sandbox: real-time on ws://127.0.0.1:%u\n", static_cast<unsigned>(realtime.port()));
    // Output to a pipe is buffered in blocks and exec() does not return while the sandbox runs, so
    // without the flush a program that started it could wait in vain for the address.
    std::fflush(stdout);
    return app.exec();
}
