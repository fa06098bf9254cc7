#include "support/source_lines.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The three kits: the application's, the sign-in screens' and the
// administration screens'. Any feature may use them.
const QStringList& kits() {
    static const QStringList k{QStringLiteral("features/dashboard/presentation/widgets/"),
                               QStringLiteral("features/auth/presentation/widgets/"),
                               QStringLiteral("features/admin/presentation/widgets/")};
    return k;
}

QString kitOf(const QString& path) {
    for (const QString& k : kits())
        if (path.startsWith(k)) return k;
    return {};
}

QString featureOf(const QString& path) {
    static const QRegularExpression re(QStringLiteral("^features/([^/]+)/"));
    const auto m = re.match(path);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Why `from` may not include `to` (both relative to src/), or nothing when it
// may: core never reaches up into the features (but the route table, which
// names every screen); a kit uses only core and the other kits; a feature
// reaches no other feature's pages or widgets but the kits'; and a kit's
// internal header stays inside its kit.
QString refusal(const QString& from, const QString& to) {
    const bool toFeature = to.startsWith(QLatin1String("features/"));
    const QString toKit = kitOf(to);
    if (to.endsWith(QLatin1String("_internal.h")) && kitOf(from) != toKit) return QStringLiteral("a kit's internal header");
    if (from.startsWith(QLatin1String("core/"))) {
        if (toFeature && !from.startsWith(QLatin1String("core/router/app_router.")))
            return QStringLiteral("core reaching into a feature");
        return {};
    }
    if (!from.startsWith(QLatin1String("features/")) || !toFeature) return {};
    if (!kitOf(from).isEmpty()) return toKit.isEmpty() ? QStringLiteral("a kit reaching into a feature") : QString();
    static const QRegularExpression screens(QStringLiteral("^features/[^/]+/presentation/(pages|widgets)/"));
    if (featureOf(from) != featureOf(to) && toKit.isEmpty() && screens.match(to).hasMatch())
        return QStringLiteral("another feature's pages or widgets");
    return {};
}

// Every project include under `src` that breaks the rules, as
// "path:line: included (why)". An include written relative to its file is
// read as the file it names.
QStringList refusedIncludes(const QString& src, int* files) {
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
    QStringList found;
    const QDir root(src);
    const QStringList unread = quorvin::test::forEachSourceLine(src, files, [&](const QString& path, int number, const QString& line) {
        const auto m = include.match(line);
        if (!m.hasMatch()) return;
        const QString from = root.relativeFilePath(path);
        QString to = m.captured(1);
        const QString beside = QFileInfo(path).dir().filePath(to);
        if (!QFileInfo::exists(root.filePath(to)) && QFileInfo::exists(beside))
            to = QDir::cleanPath(root.relativeFilePath(beside));
        const QString why = refusal(from, to);
        if (!why.isEmpty()) found << QStringLiteral("%1:%2: %3 (%4)").arg(from).arg(number).arg(to, why);
    });
    return unread + found;
}

}  // namespace

class TestIncludeRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theRulesTellWhatMayBeIncluded_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("refused");
        const auto row = [](const char* name, const char* from, const char* to, bool refused) {
            QTest::newRow(name) << QString::fromLatin1(from) << QString::fromLatin1(to) << refused;
        };
        row("a page uses core", "features/wallet/presentation/pages/wallet_page.cpp", "core/ui/label.h", false);
        row("a page uses the application kit", "features/wallet/presentation/pages/wallet_page.cpp",
            "features/dashboard/presentation/widgets/dash_sheets.h", false);
        row("a page uses the sign-in kit", "features/onboarding/presentation/pages/onboarding_page.cpp",
            "features/auth/presentation/widgets/auth_widgets.h", false);
        row("a page uses the admin kit", "features/school/presentation/pages/school_erp_page.cpp",
            "features/admin/presentation/widgets/admin_kit.h", false);
        row("its own widgets", "features/billing/presentation/pages/my_classes_page.cpp",
            "features/billing/presentation/widgets/upgrade_sheet.h", false);
        row("another feature's widgets", "features/marketplace/presentation/pages/marketplace_page.cpp",
            "features/billing/presentation/widgets/upgrade_sheet.h", true);
        row("another feature's page", "features/admin/presentation/pages/admin_pages.cpp",
            "features/dashboard/presentation/pages/role_dashboard_frame.h", true);
        row("another feature's data", "features/auth/presentation/pages/sign_up_page.cpp",
            "features/onboarding/data/onboarding_tables.h", false);
        row("a kit's internals from its own kit", "features/auth/presentation/widgets/auth_widgets.cpp",
            "features/auth/presentation/widgets/auth_internal.h", false);
        row("a kit's internals from its feature's pages", "features/auth/presentation/pages/auth_success_page.cpp",
            "features/auth/presentation/widgets/auth_internal.h", true);
        row("a kit's internals from another kit", "features/admin/presentation/widgets/admin_kit.cpp",
            "features/auth/presentation/widgets/auth_internal.h", true);
        row("a kit uses another kit", "features/admin/presentation/widgets/admin_kit.cpp",
            "features/dashboard/presentation/widgets/dashboard_widgets.h", false);
        row("a kit reaching a page", "features/dashboard/presentation/widgets/dash_blocks.cpp",
            "features/dashboard/presentation/pages/role_dashboard_frame.h", true);
        row("core reaching up", "core/responsive/shell_parts.cpp", "features/dashboard/presentation/widgets/dash_style.h",
            true);
        row("the route table", "core/router/app_router.cpp", "features/wallet/presentation/pages/wallet_page.h", false);
    }
    void theRulesTellWhatMayBeIncluded() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, refused);
        QCOMPARE(!refusal(from, to).isEmpty(), refused);
    }

    // The libraries all see the whole source tree, so the rules are kept
    // here: an include that crosses them fails the suite.
    void noIncludeCrossesTheLayers() {
        int files = 0;
        const QStringList found = refusedIncludes(QStringLiteral(QUORVIN_SOURCE_DIR), &files);
        QVERIFY2(files > 300, "the sources were not found");
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("includes across the layers:\n") + found.join('\n')));
    }
};

QUORVIN_TEST(TestIncludeRules)
#include "test_include_rules.moc"
