/*
 * Checks the fixed onboarding tables for exact content and for the formatting rules of their
 * labels. The lists that depend on a country are tried with the five named countries and with no
 * country at all, while a data-driven test feeds in near-miss spellings that must fall back to the
 * general lists. The helpers turn rows into plain string lists and build the expected flags on
 * their own, so a mistake in the tables is not copied into the expectation.
 */
#include "features/onboarding/data/onboarding_tables.h"
#include "support/test_registry.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace onboarding;

namespace {

const QString enDash = QString(QChar(0x2013));

// The named countries by their ISO 3166 codes, which their flags spell.
const QList<std::pair<QString, QString>> namedCountries{
    {"Ghana", "GH"}, {"Nigeria", "NG"}, {"Kenya", "KE"}, {"South Africa", "ZA"}, {"United Kingdom", "GB"},
};

// Maps a letter to its regional indicator by its distance from 'A': "GH" gives 0x1F1E6 + 6 =
// 0x1F1EC and 0x1F1E6 + 7 = 0x1F1ED. Only capitals A to Z are valid; a lower-case 'g' lies 38 past
// 'A', beyond the 26 indicators.
QString flagOf(const QString& isoCode) {
    QString flag;
    for (QChar c : isoCode) flag += QString::fromUcs4(std::u32string{char32_t(0x1F1E6 + (c.unicode() - 'A'))}.c_str(), 1);
    return flag;
}

QStringList labels(const std::vector<ChoiceRow>& rows) {
    QStringList out;
    for (const ChoiceRow& r : rows) out << r.label;
    return out;
}

// The std::nullopt at the end makes loops over this list cover the general lists too. Totals
// expected by the callers, such as the 17 dashes, count all six entries.
std::vector<std::optional<QString>> everyCountry() {
    std::vector<std::optional<QString>> all;
    for (const auto& [name, code] : namedCountries) all.emplace_back(name);
    all.emplace_back(std::nullopt);
    return all;
}

}  // namespace

class TestOnboardingTables : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Order counts as well as content, because row i is matched with namedCountries[i]. The grade
    // lists are compared by address: a named country that fell through to the general list would
    // return the same object as std::nullopt does.
    void countriesAreTheFiveNamedThenInternational() {
        const std::vector<ChoiceRow>& rows = countryRows();
        QCOMPARE(int(rows.size()), 6);
        for (int i = 0; i < 5; ++i) {
            const auto& [name, code] = namedCountries[i];
            QCOMPARE(rows[size_t(i)].label, name);
            QCOMPARE(rows[size_t(i)].emoji, flagOf(code));  // two regional indicators
            QCOMPARE(preselectedCountry(name), name);
            // Each named country has a class list of its own.
            QVERIFY(&exactGradesFor(name) != &exactGradesFor(std::nullopt));
        }
        QCOMPARE(rows[5].label, QStringLiteral("International"));
        QCOMPARE(rows[5].emoji.toUcs4(), QList<uint>{0x1F310});
    }

    // The lookup goes by exact name, so a change of case, a blank at either end or a short form
    // makes a value unknown.
    void otherValuesGetTheGeneralLists_data() {
        QTest::addColumn<QString>("country");  // "<none>": no country
        QTest::newRow("International") << "International";
        QTest::newRow("lower case") << "ghana";
        QTest::newRow("upper case") << "NIGERIA";
        QTest::newRow("leading blank") << " Kenya";
        QTest::newRow("trailing blank") << "South Africa ";
        QTest::newRow("short name") << "UK";
        QTest::newRow("empty") << "";
        QTest::newRow("unknown") << QString::fromUtf8("Côte d'Ivoire");
        QTest::newRow("none") << "<none>";
    }
    void otherValuesGetTheGeneralLists() {
        QFETCH(QString, country);
        // The column holds a QString, which cannot express a missing country, so the marker text
        // becomes std::nullopt here.
        const std::optional<QString> c = country == QLatin1String("<none>") ? std::nullopt : std::optional(country);
        QCOMPARE(labels(schoolTypesFor(c)), (QStringList{"Public", "Private", "Faith-based", "International"}));
        QCOMPARE(labels(schoolSectionsFor(c)), (QStringList{"Kindergarten / Pre-School", "Primary",
                                                            "Junior / Middle School", "Senior / High School"}));
        QStringList grades;
        for (int g = 1; g <= 12; ++g) grades << QStringLiteral("Grade %1").arg(g);
        QCOMPARE(exactGradesFor(c), grades);
        if (c) QCOMPARE(preselectedCountry(*c), QStringLiteral("International"));
    }

    void listSizesByCountry() {
        // value() yields 0 for a name missing from this hash, so a country added to namedCountries
        // needs an entry here as well.
        const QHash<QString, int> classes{{"Ghana", 14}, {"Nigeria", 14}, {"Kenya", 14}, {"South Africa", 13},
                                          {"United Kingdom", 14}};
        for (const auto& [name, code] : namedCountries) {
            QCOMPARE(int(schoolTypesFor(name).size()), name == QLatin1String("Nigeria") ? 5 : 4);
            QCOMPARE(int(schoolSectionsFor(name).size()), 4);
            QCOMPARE(exactGradesFor(name).size(), classes.value(name));
        }
        QCOMPARE(exactGradesFor(QStringLiteral("South Africa")).first(), QStringLiteral("Grade R"));
        // Nigeria's public state schools and private schools share one emoji.
        const std::vector<ChoiceRow>& nigeria = schoolTypesFor(QStringLiteral("Nigeria"));
        QCOMPARE(nigeria[1].label, QStringLiteral("State Public"));
        QCOMPARE(nigeria[2].label, QStringLiteral("Private"));
        QCOMPARE(nigeria[1].emoji, nigeria[2].emoji);
        QCOMPARE(nigeria[1].emoji.toUcs4(), QList<uint>{0x1F3EB});
    }

    void everyListHasDistinctTrimmedLabels() {
        std::vector<QStringList> lists{labels(countryRows()), labels(curriculumRows())};
        for (const std::optional<QString>& c : everyCountry()) {
            lists.push_back(labels(schoolTypesFor(c)));
            lists.push_back(labels(schoolSectionsFor(c)));
            lists.push_back(exactGradesFor(c));
        }
        // These are 20 lists: two global ones and three for each of six entries. A set drops
        // duplicates, so a repeated label makes it smaller than its list.
        for (const QStringList& list : lists) {
            QCOMPARE(QSet<QString>(list.begin(), list.end()).size(), list.size());
            for (const QString& label : list) {
                QVERIFY2(!label.isEmpty() && label == label.trimmed(), qPrintable(label));
                QVERIFY2(!label.contains(QChar(0x2014)), qPrintable(label));  // never an em dash
            }
        }
        QCOMPARE(int(curriculumRows().size()), 4);
    }

    // The pattern also accepts hyphens, other dashes and the minus sign, so a range written with
    // the wrong one still matches and then fails the en dash check. In "KS1–2" it captures "1–2";
    // the hyphen of "Pre-School" has no digit after it and is left alone.
    void sectionsHaveTheirEmojiAndEnDashes() {
        const QStringList emoji{QString::fromUcs4(U"\U0001F9F8"), QString::fromUcs4(U"\U0001F4D7"),
                                QString::fromUcs4(U"\U0001F4D8"), QString::fromUcs4(U"\U0001F4D9")};
        // A range of numbers or stages: "1–2", "PP1–2", "R–3", "KS1–2".
        static const QRegularExpression range(QStringLiteral(R"([0-9A-Z]\s*[-\x{2010}-\x{2015}\x{2212}]\s*[0-9])"));
        int withDash = 0;
        for (const std::optional<QString>& c : everyCountry()) {
            const std::vector<ChoiceRow>& rows = schoolSectionsFor(c);
            QStringList shown;
            for (const ChoiceRow& r : rows) shown << r.emoji;
            QCOMPARE(shown, emoji);
            for (const ChoiceRow& r : rows) {
                const QRegularExpressionMatch m = range.match(r.label);
                if (!m.hasMatch()) continue;
                ++withDash;
                // The dash of every range is an en dash, and nothing else is one.
                QVERIFY2(m.captured().contains(enDash), qPrintable(r.label));
                QCOMPARE(r.label.count(enDash), 1);
            }
            for (const ChoiceRow& r : rows)
                if (!range.match(r.label).hasMatch()) QVERIFY2(!r.label.contains(enDash), qPrintable(r.label));
        }
        // If the labels lost their ranges, the checks above would have nothing to look at; this
        // total makes that fail.
        QCOMPARE(withDash, 17);
    }

    void firstSchoolTypeIsTheClassicalBuildingWithItsSelector() {
        for (const std::optional<QString>& c : everyCountry()) {
            const QString e = schoolTypesFor(c).front().emoji;
            // The second code point is the variation selector that asks for the emoji form;
            // without it a font may draw a plain text symbol.
            QCOMPARE(e.toUcs4(), (QList<uint>{0x1F3DB, 0xFE0F}));
            QCOMPARE(e.toUtf8(), QByteArray("\xF0\x9F\x8F\x9B\xEF\xB8\x8F"));
            QCOMPARE(schoolTypesFor(c).back().label, QStringLiteral("International"));
        }
    }
};

QUORVIN_TEST(TestOnboardingTables)
#include "test_onboarding_tables.moc"
