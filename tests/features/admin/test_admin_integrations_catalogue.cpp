/*
 * Pins down the fixed list of integrations that the admin screens draw from, without opening a
 * window or a server. Data-driven tests feed slug() and tierColor() single inputs, while the
 * others walk catalogue() and compare its order, totals, keys, icons and console pages with
 * literal numbers and names. Adding, moving or retyping a row therefore means changing the
 * expected figures here in the same step. Row positions matter as well, since several checks
 * address rows by index.
 */
#include "core/ui/icons.h"
#include "features/admin/presentation/pages/admin_integrations_catalogue.h"
#include "support/test_registry.h"

#include <QSet>
#include <QUrl>
#include <QtTest>

using namespace integrations;

namespace {

// Finds a row by its exact, case-sensitive name. The pointer leads into the list that catalogue()
// hands out, so that list has to outlive the call. An unknown name gives null, and the tests below
// dereference the result at once, so they may pass only names the catalogue has.
const Integ* byName(const QString& name) {
    for (const Integ& i : catalogue())
        if (i.name == name) return &i;
    return nullptr;
}

}  // namespace

class TestAdminIntegrationsCatalogue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void slugRule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blank between words") << QStringLiteral("Zhipu GLM") << QStringLiteral("zhipu_glm");
        QTest::newRow("digits kept") << QStringLiteral("AWS S3") << QStringLiteral("aws_s3");
        // The blank and "(" form one run and give one underscore; the closing ")" ends the text
        // and leaves nothing behind.
        QTest::newRow("trailing run dropped") << QStringLiteral("Token TTL (mins)") << QStringLiteral("token_ttl_mins");
        QTest::newRow("leading run dropped") << QStringLiteral("  (x) Key") << QStringLiteral("x_key");
        QTest::newRow("mixed case") << QStringLiteral("iOS Client ID") << QStringLiteral("ios_client_id");
        QTest::newRow("short words") << QStringLiteral("WS URL") << QStringLiteral("ws_url");
        QTest::newRow("one run of many") << QStringLiteral("Cloudflare -- R2") << QStringLiteral("cloudflare_r2");
        // With no letter or digit left the result is empty, not a lone underscore.
        QTest::newRow("only separators") << QStringLiteral(" - ") << QString();
    }
    void slugRule() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(slug(text), expected);
    }

    // The shape the screens count on: 47 rows in 14 categories in a fixed
    // order, rows of a category together, the tiers, defaults and fields.
    void shape() {
        const QList<Integ>& all = catalogue();
        QCOMPARE(all.size(), 47);
        const QStringList expectedCategories{"AI Models", "OCR & Documents", "Speech & Voice", "Media Generation",
                                             "Translation", "Payments", "Authentication", "Messaging",
                                             "Push & Realtime", "Live Classes", "Storage & Search", "Monitoring",
                                             "Advertising", "Maps"};
        QCOMPARE(categories(), expectedCategories);
        QCOMPARE(filterLabels(), QStringList{QStringLiteral("All")} + expectedCategories);
        // Rows per category in the order of expectedCategories. They add up to 47, so the loops
        // below visit every row once.
        const QList<int> perCategory{5, 2, 5, 4, 2, 5, 4, 4, 2, 3, 4, 3, 2, 2};
        // Runs on across both loops, which is what proves that categories are contiguous: AI
        // Models must fill indexes 0 to 4, OCR & Documents 5 and 6, and so on.
        int at = 0;
        for (int c = 0; c < expectedCategories.size(); ++c)
            for (int k = 0; k < perCategory.at(c); ++k, ++at) QCOMPARE(all.at(at).category, expectedCategories.at(c));

        QHash<QString, int> tiers;
        int connected = 0, fields = 0, secrets = 0, choices = 0;
        QList<int> connectedRows;
        for (int r = 0; r < all.size(); ++r) {
            const Integ& i = all.at(r);
            ++tiers[i.tier];
            // Positions are counted from 1, so the 1 in the expected list is all.at(0).
            if (i.defaultConnected) connectedRows << r + 1;
            QVERIFY2(!i.fields.isEmpty() && i.fields.size() <= 5, qPrintable(i.name));
            for (const Field& f : i.fields) {
                ++fields;
                secrets += f.secret;
                choices += f.isChoice();
                // A field is either secret or a choice, not both: 43 secrets and 7 choices leave
                // 52 plain text fields out of 102.
                QVERIFY(!(f.secret && f.isChoice()));
            }
        }
        connected = int(connectedRows.size());
        // The four tiers add up to 26 + 8 + 3 + 10 = 47, which leaves no row for a misspelt or new
        // tier.
        QCOMPARE(tiers.value("Recommended"), 26);
        QCOMPARE(tiers.value("Premium"), 8);
        QCOMPARE(tiers.value("Required"), 3);
        QCOMPARE(tiers.value("Fallback"), 10);
        QCOMPARE(connected, 24);
        QCOMPARE(connectedRows, (QList<int>{1, 2, 6, 8, 10, 13, 17, 19, 20, 21, 22, 24, 25, 26, 28, 30, 32, 33, 37, 38,
                                            39, 41, 42, 44}));
        QCOMPARE(fields, 102);
        QCOMPARE(secrets, 43);
        QCOMPARE(choices, 7);
    }

    // Keys: the named ones where the name's slug would differ, the slug
    // elsewhere; all distinct, and field keys distinct within a row.
    void keys() {
        const QList<Integ>& all = catalogue();
        QCOMPARE(all.at(0).key(), QStringLiteral("gemini"));
        QCOMPARE(all.at(2).key(), QStringLiteral("anthropic"));
        QCOMPARE(all.at(5).key(), QStringLiteral("google_vision"));
        QVERIFY(all.at(12).explicitKey);
        // An explicit key has to earn its place by differing from the slug of the name.
        QVERIFY(all.at(12).key() != slug(all.at(12).name));
        QVERIFY(!all.at(34).explicitKey);
        QCOMPARE(all.at(34).key(), slug(all.at(34).name));
        QCOMPARE(byName("AWS S3")->key(), QStringLiteral("aws_s3"));
        QCOMPARE(byName("Arkesel")->key(), smsKey);
        QCOMPARE(byName("Brevo")->key(), emailKey);
        int explicitKeys = 0;
        QSet<QString> seen;
        for (const Integ& i : all) {
            // bool() makes each row count as 0 or 1, whatever key text it holds.
            explicitKeys += bool(i.explicitKey);
            QVERIFY2(!seen.contains(i.key()), qPrintable(i.key()));
            seen.insert(i.key());
            QSet<QString> fieldKeys;
            for (const Field& f : i.fields) {
                QVERIFY(!f.key().isEmpty());
                QVERIFY2(!fieldKeys.contains(f.key()), qPrintable(i.name + " " + f.key()));
                fieldKeys.insert(f.key());
            }
        }
        QCOMPARE(explicitKeys, 9);
        QCOMPARE(byName("Arkesel")->fields.at(1).key(), QStringLiteral("sender_id"));
        QCOMPARE(byName("Google AdMob")->fields.last().key(), QStringLiteral("ssv_key"));
        QCOMPARE(byName("Laravel Sanctum")->fields.first().hint, QStringLiteral("1440"));
    }

    void tierColours_data() {
        QTest::addColumn<QString>("tier");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("Recommended") << QStringLiteral("Recommended") << QColor(0xFF00C853);
        QTest::newRow("Premium") << QStringLiteral("Premium") << QColor(0xFF6D3DF5);
        QTest::newRow("Required") << QStringLiteral("Required") << QColor(0xFF2D4FFF);
        QTest::newRow("Fallback") << QStringLiteral("Fallback") << QColor(0xFF3A7BFF);
        // The match is case-sensitive, so this text falls through to the same blue as Fallback.
        QTest::newRow("other case") << QStringLiteral("recommended") << QColor(0xFF3A7BFF);
        QTest::newRow("empty") << QString() << QColor(0xFF3A7BFF);
    }
    void tierColours() {
        QFETCH(QString, tier);
        QFETCH(QColor, colour);
        QCOMPARE(tierColor(tier), colour);
    }

    // Every row has a console page that the browser may open, and an icon
    // that the icon fonts draw.
    void consolesAndIcons() {
        for (const Integ& i : catalogue()) {
            const std::optional<QString> url = consoleUrl(i.name);
            // The optional is tested before it is dereferenced below; the name in the message
            // tells which row has no page.
            QVERIFY2(url, qPrintable(i.name));
            const QUrl u(*url);
            QVERIFY2(u.scheme() == QLatin1String("https") && !u.host().isEmpty(), qPrintable(*url));
            QVERIFY2(ui::iconGlyph(i.icon), qPrintable(i.icon));
            QVERIFY(i.color.isValid() && i.color.alpha() == 255);
        }
        // A name outside the catalogue gives no URL at all, not an empty one.
        QVERIFY(!consoleUrl(QStringLiteral("Nobody")));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file.
QUORVIN_TEST(TestAdminIntegrationsCatalogue)
#include "test_admin_integrations_catalogue.moc"
