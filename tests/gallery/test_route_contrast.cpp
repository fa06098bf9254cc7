// Every text and icon of every shell screen each role reaches reads at 4.5:1
// (3:1 large text and icons) against what is painted under it, in light,
// dark and both high-contrast themes at text scale 1.0 and 1.4: the gallery's
// measure, over the pages' own colours that the kit widgets alone don't show.
//
// Colour pairs that read too little today and wait for their palette entry
// are listed in route_contrast_known.txt; any other pair fails.
#include "contrast.h"

#include "core/router/router.h"
#include "core/session/session_cubit.h"
#include "sandbox/sandbox.h"
#include "support/app_window.h"
#include "support/test_registry.h"

#include <QFile>
#include <QSet>
#include <QtTest>

using namespace quorvin::test;

namespace {

// A fault by its colours alone: the text's colour, the colour under it in
// steps of 16 per channel (the measure's own buckets) and the ratio it needs.
// Texts and places are left out: the same pair recurs on every screen of the
// shell, and dates and counts change the texts.
QString pairKey(const gallery::TextSample& s) {
    const QColor under(s.background.red() & 0xF0, s.background.green() & 0xF0, s.background.blue() & 0xF0);
    return QStringLiteral("%1 on %2 needs %3").arg(s.color.name(), under.name()).arg(s.required(), 0, 'f', 1);
}

QSet<QString> knownPairs() {
    QSet<QString> pairs;
    QFile f(QStringLiteral(QUORVIN_ROUTE_CONTRAST_KNOWN));
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", QUORVIN_ROUTE_CONTRAST_KNOWN);
    // "# " starts a comment line; a pair's own note follows two spaces.
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("# "))) continue;
        pairs.insert(line.section(QLatin1String("  "), 0, 0).trimmed());
    }
    return pairs;
}

// Measures the whole window in every theme variant; a text below its
// contrast adds a line to `faults` unless its pair is a known one (counted in
// `knownSeen`). Returns how many texts were measured.
int measureAllVariants(AppWindow& app, const QString& where, const QSet<QString>& known, int& knownSeen,
                       QStringList& faults) {
    int measured = 0;
    for (const gallery::Variant& v : gallery::variants()) {
        for (double scale : gallery::textScales()) {
            const QString variant = gallery::applyVariant(v, scale);
            QCoreApplication::processEvents();
            for (const gallery::TextSample& s : gallery::measureText(&app.window)) {
                ++measured;
                if (s.passes()) continue;
                const QString key = pairKey(s);
                if (known.contains(key)) ++knownSeen;
                else faults << gallery::describeFault(where + QLatin1Char('@') + variant, s) + QStringLiteral(" [%1]").arg(key);
            }
        }
    }
    gallery::applyVariant(gallery::variants().front(), 1.0);
    QCoreApplication::processEvents();
    return measured;
}

}  // namespace

class TestRouteContrast : public QObject {
    Q_OBJECT
    const QSet<QString> known_ = knownPairs();

private Q_SLOTS:
    void everyRouteReadsInEveryTheme_data() {
        QTest::addColumn<QString>("email");
        // One account for each navigation table (the three officials share one).
        for (const char* who : {"teacher", "student", "parent", "school", "district", "seller", "buyer", "admin"})
            QTest::newRow(who) << QStringLiteral("%1@quorvin.test").arg(QLatin1String(who));
    }
    void everyRouteReadsInEveryTheme() {
        QFETCH(QString, email);
        AppWindow app(1280, 860);
        sandbox::Sandbox sb(app.backend);
        sandbox::installAllRoutes(sb);
        ScreenDriver screen(&app.window, &app.backend);
        QString why;
        QVERIFY2(signInAsSandboxUser(app, screen, email, &why), qPrintable(why));
        const QString home = app.router().location();

        QStringList faults;
        int screens = 0, measured = 0, known = 0;
        for (const QString& route : app.router().shellPaths()) {
            app.go(route);
            // Another role's dashboard leads home, which is measured as itself.
            if (app.router().location() != route) continue;
            QVERIFY2(app.settle(), qPrintable(route));
            ++screens;
            measured += measureAllVariants(app, route, known_, known, faults);
        }
        // The narrow window's bottom bar and drawer button, on the home page.
        app.resize(390, 844);
        app.go(home);
        QVERIFY2(app.settle(), qPrintable(home));
        ++screens;
        measured += measureAllVariants(app, home + QStringLiteral(" (narrow)"), known_, known, faults);

        qInfo("%d screens, %d texts measured, %d below their contrast, %d more in known pairs", screens, measured,
              int(faults.size()), known);
        for (const QString& f : faults) qInfo("%s", qPrintable(f));
        QVERIFY(screens > 30);
        QVERIFY(measured > screens * 8 * 10);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 texts read below their contrast (listed above)")
                                                  .arg(faults.size())));
    }
};

QUORVIN_TEST(TestRouteContrast)
#include "test_route_contrast.moc"
