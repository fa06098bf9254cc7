// quorvin-sandbox: the sandbox backend on loopback, for running the client
// without the real platform.
//
//   quorvin-sandbox [--port 8765] [--providers ai,ocr,image]

#include "sandbox/sandbox.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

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
                                                "Known: ai, ocr, image."),
                                 QStringLiteral("list"), QStringLiteral("ai"));
    args.addOption(port);
    args.addOption(providers);
    args.process(app);

    bool portOk = false;
    const uint portNumber = args.value(port).toUInt(&portOk);
    if (!portOk || portNumber > 65535) {
        std::fprintf(stderr, "quorvin-sandbox: --port must be a number from 0 to 65535\n");
        return 2;
    }

    quorvin::test::TestBackend server(static_cast<quint16>(portNumber));
    if (!server.isListening()) {
        std::fprintf(stderr, "quorvin-sandbox: cannot listen on 127.0.0.1:%u: %s\n", portNumber,
                     qPrintable(server.errorString()));
        return 1;
    }
    sandbox::Data data = sandbox::Data::seeded();
    data.providers.clear();
    for (const QString& p : args.value(providers).split(QLatin1Char(','), Qt::SkipEmptyParts))
        data.providers.insert(p.trimmed());
    sandbox::Sandbox sb(server, std::move(data));
    sandbox::installAllRoutes(sb);

    std::printf("quorvin-sandbox: listening on %s\n", qPrintable(server.baseUrl().toString()));
    std::fflush(stdout);
    return app.exec();
}
