/*
 * Turns OnboardingData into the JSON fields for registration and compares the dumped text. Since
 * text is compared, the order of the keys and the escaping count as well as the values.
 */
#include "core/session/onboarding_data.h"
#include "support/test_registry.h"

#include <QtTest>

using Opt = std::optional<QString>;

class TestOnboardingData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void registerFields_data() {
        QTest::addColumn<Opt>("country");
        QTest::addColumn<Opt>("curriculum");
        QTest::addColumn<Opt>("grade");
        QTest::addColumn<Opt>("schoolType");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QString>("json");
        QTest::newRow("country only") << Opt("Ghana") << Opt() << Opt() << Opt() << QStringList()
                                      << "{\"country_name\":\"Ghana\"}";
        // Absent values and an empty list of sections leave out their keys; none is written as
        // null or [].
        QTest::newRow("nothing") << Opt() << Opt() << Opt() << Opt() << QStringList() << "{}";
        // The sections keep the order given, Senior before Primary, and are not sorted.
        QTest::newRow("all, in order") << Opt("Côte d\u2019Ivoire") << Opt("WAEC \"new\"") << Opt("JHS 2") << Opt("Private")
                                       << QStringList{"Senior", "Primary"}
                                       << "{\"country_name\":\"Côte d\u2019Ivoire\",\"curriculum\":\"WAEC \\\"new\\\"\",\"grade\":\"JHS 2\","
                                          "\"school_type\":\"Private\",\"school_sections\":[\"Senior\",\"Primary\"]}";
        // An empty text is a value and is sent; only an absent optional drops its key.
        QTest::newRow("empty texts count") << Opt("") << Opt() << Opt("") << Opt() << QStringList()
                                           << "{\"country_name\":\"\",\"grade\":\"\"}";
        QTest::newRow("sections only") << Opt() << Opt() << Opt() << Opt() << QStringList{"KG"}
                                       << "{\"school_sections\":[\"KG\"]}";
    }

    void registerFields() {
        QFETCH(Opt, country);
        QFETCH(Opt, curriculum);
        QFETCH(Opt, grade);
        QFETCH(Opt, schoolType);
        QFETCH(QStringList, sections);
        // The role is passed in each row but appears in none of the expected texts: it is not
        // among these fields.
        const OnboardingData data{country, curriculum, UserRole::schoolAdmin, grade, schoolType, sections};
        // QTEST compares with the column "json" of the current row.
        QTEST(qstr(data.toRegisterFields().dump()), "json");
    }
};

QUORVIN_TEST(TestOnboardingData)
#include "test_onboarding_data.moc"
