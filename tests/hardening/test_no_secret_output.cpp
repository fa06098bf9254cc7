// Nothing the client prints, with every debug category of Qt and of our own
// switched on, holds the token or the password, and the preference file never
// holds the token: a sign-in, a request and a sign-out run in a child process
// (secret_scenario.cpp) whose whole output is searched.
#include "hardening/secret_values.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QProcess>
#include <QUrl>
#include <QtTest>

using namespace quorvin::test;

namespace {

// The forms a secret could take on its way out: as it is, percent-encoded,
// and the part of the token after its id.
QList<QByteArray> formsOf(const QString& secret) {
    QList<QByteArray> forms{secret.toUtf8(), QUrl::toPercentEncoding(secret)};
    if (const qsizetype bar = secret.indexOf(QLatin1Char('|')); bar >= 0) forms << secret.mid(bar + 1).toUtf8();
    return forms;
}

}  // namespace

class TestNoSecretOutput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void debugLoggingPrintsNoSecret() {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=true"));
        env.remove(QStringLiteral("QT_LOGGING_CONF"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("secret_scenario")});
        QVERIFY2(child.waitForStarted(10000), "the scenario did not start");
        QVERIFY2(child.waitForFinished(120000), "the scenario did not finish");
        const QByteArray printed = child.readAll();

        // Searched before anything of it is shown, so a failure cannot print a secret either.
        QStringList found;
        for (const QString& secret : {secretScenarioToken(), secretScenarioPassword()})
            for (const QByteArray& form : formsOf(secret))
                if (printed.contains(form)) found << (secret == secretScenarioToken() ? "token" : "password");
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("printed: ") + found.join(QStringLiteral(", "))));

        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, printed.constData());
        // Debug logging really was on: our own category's lines are there.
        QVERIFY2(printed.contains("quorvin.test.scenario: signing in") && printed.contains("quorvin.test.scenario: done"),
                 printed.constData());
    }
};

QUORVIN_TEST(TestNoSecretOutput)
#include "test_no_secret_output.moc"
