#include "core/ui/screen_reader.h"
#include "support/test_registry.h"
#include "support/test_scope.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

std::map<std::string, quorvin::test::TestFactory>& registry() {
    static std::map<std::string, quorvin::test::TestFactory> tests;
    return tests;
}

}  // namespace

bool quorvin::test::registerTest(const char* file, TestFactory factory) {
    QString stem = QFileInfo(QString::fromUtf8(file)).completeBaseName();
    if (stem.startsWith(QLatin1String("test_"))) stem = stem.mid(5);
    registry()[stem.toStdString()] = std::move(factory);
    return true;
}

int main(int argc, char** argv) {
    // A private HOME and XDG tree: nothing a test stores reaches the user's files.
    QTemporaryDir home;
    const QByteArray h = home.path().toUtf8();
    qputenv("HOME", h);
    qputenv("XDG_CONFIG_HOME", h + "/config");
    qputenv("XDG_DATA_HOME", h + "/data");
    qputenv("XDG_CACHE_HOME", h + "/cache");
    qputenv("XDG_STATE_HOME", h + "/state");

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvin"));
    QApplication::setApplicationName(QStringLiteral("Quorvin"));
    // As the client does at start: masked fields stay masked on the accessibility bus.
    ui::installAccessibility();

    std::string only;
    int rest = 1;
    if (argc > 1 && argv[1][0] != '-') {
        only = argv[1];
        rest = 2;
    }
    if (!only.empty() && registry().count(only) == 0) {
        std::fprintf(stderr, "no test named %s\n", only.c_str());
        return 2;
    }
    // QTest sees the program name followed by the arguments after the test name.
    std::vector<char*> args{argv[0]};
    for (int i = rest; i < argc; ++i) args.push_back(argv[i]);

    int failures = 0;
    for (auto& [name, factory] : registry()) {
        if (!only.empty() && name != only) continue;
        std::unique_ptr<QObject> test(factory());
        failures += QTest::qExec(test.get(), static_cast<int>(args.size()), args.data());
    }
    return failures == 0 ? 0 : 1;
}
