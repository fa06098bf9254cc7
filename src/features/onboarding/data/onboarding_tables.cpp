/*
 * Answers each lookup from tables built once, on the first call, and handed out by const
 * reference, so callers share one copy for the rest of the run. The per-country lookups turn an
 * optional country name into an enum value and use that value as an array index; the order of the
 * enum, of the name array and of the lists inside each function must therefore agree. The tables
 * copy the emoji and name strings defined at the top, so they must not be asked for while other
 * files' globals are still being initialised.
 */
#include "features/onboarding/data/onboarding_tables.h"

#include <array>

namespace onboarding {

namespace {

// Written with escapes, so each emoji's code points (flags are pairs of
// regional indicators, the classical building carries U+FE0F) and each en
// dash (U+2013) can be read here exactly.
const QString ghanaFlag = QStringLiteral(u"\U0001F1EC\U0001F1ED");        // GH
const QString nigeriaFlag = QStringLiteral(u"\U0001F1F3\U0001F1EC");      // NG
const QString kenyaFlag = QStringLiteral(u"\U0001F1F0\U0001F1EA");        // KE
const QString southAfricaFlag = QStringLiteral(u"\U0001F1FF\U0001F1E6");  // ZA
const QString ukFlag = QStringLiteral(u"\U0001F1EC\U0001F1E7");           // GB
const QString globe = QStringLiteral(u"\U0001F310");            // globe with meridians
const QString blueBook = QStringLiteral(u"\U0001F4D8");
const QString greenBook = QStringLiteral(u"\U0001F4D7");
const QString orangeBook = QStringLiteral(u"\U0001F4D9");
const QString closedBook = QStringLiteral(u"\U0001F4D5");
const QString classical = QStringLiteral(u"\U0001F3DB\uFE0F");  // classical building, emoji presentation
const QString school = QStringLiteral(u"\U0001F3EB");
const QString church = QStringLiteral(u"\u26EA");
const QString cap = QStringLiteral(u"\U0001F393");              // graduation cap
const QString teddy = QStringLiteral(u"\U0001F9F8");

// The values are array indexes: the first five into countryNames, all six into the per-country
// lists. Adding a country means a new name and a new entry at the same position in each list, with
// `other` kept last.
enum Country { ghana, nigeria, kenya, southAfrica, unitedKingdom, other };

// Has no entry for `other`, so index 5 is out of range here. The same strings are row labels in
// countryRows() and keys in countryOf(), which is why a tapped row is sure to be found again.
const std::array<QString, 5> countryNames{
    QStringLiteral("Ghana"), QStringLiteral("Nigeria"), QStringLiteral("Kenya"), QStringLiteral("South Africa"),
    QStringLiteral("United Kingdom"),
};

// Linear search over the five names. "Kenya" gives 2; "kenya", "International" and an empty string
// match nothing and give `other`, 5, the same as no country at all.
Country countryOf(const std::optional<QString>& country) {
    if (!country) return other;
    for (size_t i = 0; i < countryNames.size(); ++i)
        if (*country == countryNames[i]) return Country(i);  // QString == is exact and case-sensitive
    return other;
}

// Fixes the order, youngest pupils first, and the book colours, so that the countries differ only
// in their labels. The labels must be passed in that order, since four strings of one type can be
// swapped without a compile error.
std::vector<ChoiceRow> sections(const QString& kg, const QString& primary, const QString& junior, const QString& senior) {
    return {{teddy, kg}, {greenBook, primary}, {blueBook, junior}, {orangeBook, senior}};
}

}  // namespace

// The names come from countryNames by enum value, so a label and its lookup key cannot drift
// apart. "International" is written out because it is not a key: countryOf() reaches the general
// lists by failing to find it.
const std::vector<ChoiceRow>& countryRows() {
    static const std::vector<ChoiceRow> rows{
        {ghanaFlag, countryNames[ghana]},
        {nigeriaFlag, countryNames[nigeria]},
        {kenyaFlag, countryNames[kenya]},
        {southAfricaFlag, countryNames[southAfrica]},
        {ukFlag, countryNames[unitedKingdom]},
        {globe, QStringLiteral("International")},
    };
    return rows;
}

// Takes no country, so a curriculum already picked still names a row after the country changes.
const std::vector<ChoiceRow>& curriculumRows() {
    static const std::vector<ChoiceRow> rows{
        {blueBook, QStringLiteral("GES Standards-Based (NaCCA)")},
        {greenBook, QStringLiteral("Cambridge")},
        {orangeBook, QStringLiteral("IB")},
        {closedBook, QStringLiteral("Common Core")},
    };
    return rows;
}

// Picks one of six lists by country index: "Kenya" is 2 and gets the third, no country is 5 and
// gets the last. Labels differ between countries even for similar schools ("Mission / Faith-based"
// for Ghana, "Mission" for Nigeria), so an answer picked under one country may match no row under
// another.
const std::vector<ChoiceRow>& schoolTypesFor(const std::optional<QString>& country) {
    static const std::array<std::vector<ChoiceRow>, 6> lists{{
        {{classical, QStringLiteral("Public (GES)")},
         {school, QStringLiteral("Private")},
         {church, QStringLiteral("Mission / Faith-based")},
         {globe, QStringLiteral("International")}},
        {{classical, QStringLiteral("Federal (Unity)")},
         {school, QStringLiteral("State Public")},
         {school, QStringLiteral("Private")},
         {church, QStringLiteral("Mission")},
         {globe, QStringLiteral("International")}},
        {{classical, QStringLiteral("Public")},
         {school, QStringLiteral("Private (Academy)")},
         {church, QStringLiteral("Faith-based")},
         {globe, QStringLiteral("International")}},
        {{classical, QStringLiteral("Public")},
         {school, QStringLiteral("Independent (Private)")},
         {school, QStringLiteral("Former Model C")},
         {globe, QStringLiteral("International")}},
        {{classical, QStringLiteral("State / Academy")},
         {cap, QStringLiteral("Grammar")},
         {school, QStringLiteral("Independent (Private)")},
         {globe, QStringLiteral("International")}},
        {{classical, QStringLiteral("Public")},
         {school, QStringLiteral("Private")},
         {church, QStringLiteral("Faith-based")},
         {globe, QStringLiteral("International")}},
    }};
    return lists[countryOf(country)];
}

// Same indexing as schoolTypesFor(), with four rows for each country. The stored answer is the
// whole label with its range and en dash, so rewording a label here also changes the value that is
// stored and sent.
const std::vector<ChoiceRow>& schoolSectionsFor(const std::optional<QString>& country) {
    static const std::array<std::vector<ChoiceRow>, 6> lists{{
        sections(QStringLiteral(u"Kindergarten (KG 1\u20132)"), QStringLiteral(u"Primary (Basic 1\u20136)"),
                 QStringLiteral(u"Junior High (JHS 1\u20133)"), QStringLiteral(u"Senior High (SHS 1\u20133)")),
        sections(QStringLiteral("Pre-Primary"), QStringLiteral(u"Primary (1\u20136)"),
                 QStringLiteral(u"Junior Secondary (JSS 1\u20133)"), QStringLiteral(u"Senior Secondary (SSS 1\u20133)")),
        sections(QStringLiteral(u"Pre-Primary (PP1\u20132)"), QStringLiteral(u"Primary (Grade 1\u20136)"),
                 QStringLiteral(u"Junior Secondary (7\u20139)"), QStringLiteral(u"Senior School (10\u201312)")),
        sections(QStringLiteral(u"Foundation (R\u20133)"), QStringLiteral(u"Intermediate (4\u20136)"),
                 QStringLiteral(u"Senior Phase (7\u20139)"), QStringLiteral(u"FET (10\u201312)")),
        sections(QStringLiteral("Early Years"), QStringLiteral(u"Primary (KS1\u20132)"),
                 QStringLiteral(u"Secondary (KS3\u20134)"), QStringLiteral("Sixth Form (KS5)")),
        sections(QStringLiteral("Kindergarten / Pre-School"), QStringLiteral("Primary"),
                 QStringLiteral("Junior / Middle School"), QStringLiteral("Senior / High School")),
    }};
    return lists[countryOf(country)];
}

// One flat list per country, lowest class first. Lengths differ: 14 labels for Ghana, Nigeria,
// Kenya and the United Kingdom, 13 for South Africa and 12 for the general list, so a position in
// one list means nothing in another and answers are kept as labels.
const QStringList& exactGradesFor(const std::optional<QString>& country) {
    static const std::array<QStringList, 6> lists{{
        {"KG 1", "KG 2", "B1", "B2", "B3", "B4", "B5", "B6", "JHS 1", "JHS 2", "JHS 3", "SHS 1", "SHS 2", "SHS 3"},
        {"Nursery 1", "Nursery 2", "Primary 1", "Primary 2", "Primary 3", "Primary 4", "Primary 5", "Primary 6",
         "JSS 1", "JSS 2", "JSS 3", "SSS 1", "SSS 2", "SSS 3"},
        {"PP1", "PP2", "Grade 1", "Grade 2", "Grade 3", "Grade 4", "Grade 5", "Grade 6", "Grade 7", "Grade 8",
         "Grade 9", "Grade 10", "Grade 11", "Grade 12"},
        {"Grade R", "Grade 1", "Grade 2", "Grade 3", "Grade 4", "Grade 5", "Grade 6", "Grade 7", "Grade 8", "Grade 9",
         "Grade 10", "Grade 11", "Grade 12"},
        {"Reception", "Year 1", "Year 2", "Year 3", "Year 4", "Year 5", "Year 6", "Year 7", "Year 8", "Year 9",
         "Year 10", "Year 11", "Year 12", "Year 13"},
        {"Grade 1", "Grade 2", "Grade 3", "Grade 4", "Grade 5", "Grade 6", "Grade 7", "Grade 8", "Grade 9", "Grade 10",
         "Grade 11", "Grade 12"},
    }};
    return lists[countryOf(country)];
}

// `other` has to be tested before the array is indexed, as countryNames ends at index 4. "Ghana"
// comes back as "Ghana"; a region such as "France" becomes "International", so the result is the
// label of a row in countryRows().
QString preselectedCountry(const QString& regionName) {
    const Country c = countryOf(regionName);
    return c == other ? QStringLiteral("International") : countryNames[c];
}

}  // namespace onboarding
