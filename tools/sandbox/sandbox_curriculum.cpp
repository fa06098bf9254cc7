/*
 * Serves a fixed catalogue of curricula and their standards, and writes a canned translation of a
 * grade and subject from one curriculum into others. Two constant tables hold the data; a standard
 * names its curriculum by code string, and the handlers join the two by comparing those codes. The
 * lookup routes resolve the code first and answer 404 if it is unknown, while the translate route
 * reports bad input field by field. No handler changes the tables, so one request can't affect the
 * next.
 */
#include "sandbox/sandbox.h"

#include <algorithm>

namespace sandbox {

namespace {

struct Curriculum {
    const char* code;
    const char* name;
    const char* authority;
    const char* country;  // "" for none
    const char* type;
    // The order carries meaning: the translate route takes a grade's index as its level, so keep
    // the lowest grade first.
    QStringList grades;
    QStringList subjects;
};

// The first three fields are matched by exact text, so they must be spelled just as in the
// Curriculum row they belong to. An empty code is sent as an empty string, while an empty
// competency or bloom is sent as null.
struct Standard {
    const char* curriculum;
    const char* grade;
    const char* subject;
    const char* code;
    const char* strand;
    const char* outcome;
    const char* competency;  // "" for none
    const char* bloom;       // "" for none
};

const QStringList kBasicGrades = {"KG 1", "KG 2", "B1", "B2", "B3", "B4", "B5", "B6", "JHS 1", "JHS 2", "JHS 3"};

// Built on the first call and constant afterwards. find() hands out pointers into this vector, and
// they stay valid because it never grows.
const std::vector<Curriculum>& curricula() {
    static const std::vector<Curriculum> list = {
        {"gh-nacca", "Ghana Standards-Based Curriculum", "NaCCA", "GH", "national", kBasicGrades,
         {"Mathematics", "English Language", "Science", "Our World Our People"}},
        {"ng-nerdc", "Nigeria Basic Education Curriculum", "NERDC", "NG", "national",
         {"Primary 4", "Primary 5", "Primary 6", "JSS 1"}, {"Mathematics", "English Studies", "Basic Science"}},
        {"ke-cbc", "Competency-Based Curriculum", "KICD", "KE", "national", {"Grade 4", "Grade 5", "Grade 6"},
         {"Mathematics", "English", "Science and Technology"}},
        {"za-caps", "Curriculum and Assessment Policy Statement", "DBE", "ZA", "national",
         {"Grade 4", "Grade 5", "Grade 6"}, {"Mathematics", "English Home Language", "Natural Sciences"}},
        {"uk-nc", "National Curriculum in England", "", "GB", "national", {"Year 4", "Year 5", "Year 6"},
         {"Mathematics", "English", "Science"}},
        {"ib-pyp", "IB Primary Years Programme", "International Baccalaureate", "", "international",
         {"PYP 4", "PYP 5"}, {"Mathematics", "Language", "Science"}},
    };
    return list;
}

const std::vector<Standard>& standards() {
    static const std::vector<Standard> list = {
        {"gh-nacca", "KG 1", "Mathematics", "KG1.1.1.1", "Number", "Count objects up to 20 and say how many there are.",
         "Critical thinking", "Remember"},
        {"gh-nacca", "KG 1", "Mathematics", "KG1.2.1.1", "Patterns",
         "Copy and extend simple patterns of shapes and colours.", "Creativity and innovation", "Apply"},
        {"gh-nacca", "KG 1", "Mathematics", "", "Measurement", "Compare two objects by length: longer or shorter.", "",
         ""},
        {"gh-nacca", "B4", "Mathematics", "B4.1.1.1", "Number", "Count, read and write numbers up to 10 000.",
         "Critical thinking", "Remember"},
        {"gh-nacca", "B4", "Mathematics", "B4.1.3.1", "Number", "Find equivalent fractions and compare them.",
         "Problem solving", "Understand"},
        {"gh-nacca", "B4", "Mathematics", "B4.2.1.1", "Algebra", "Describe and extend number patterns.", "",
         "Apply"},
        {"gh-nacca", "B4", "Mathematics", "B4.3.2.1", "Geometry and Measurement",
         "Measure and compare the perimeter of shapes.", "Collaboration", ""},
        {"gh-nacca", "B4", "English Language", "B4.2.1.1", "Reading", "Read a text aloud with fluency and expression.",
         "Communication", "Apply"},
        {"gh-nacca", "B5", "Science", "B5.2.1.1", "Cycles", "Explain the stages of the water cycle.", "",
         "Understand"},
        {"ng-nerdc", "Primary 4", "Mathematics", "", "Number and Numeration",
         "Add and subtract fractions with the same denominator.", "", "Apply"},
        {"ke-cbc", "Grade 4", "Mathematics", "KE4.1", "Numbers", "Use place value up to ten thousand.",
         "Learning to learn", ""},
    };
    return list;
}

// Exact, case-sensitive match. Returns null for an unknown or empty code, so callers must test the
// result before using it.
const Curriculum* find(const QString& code) {
    for (const Curriculum& c : curricula())
        if (code == QLatin1String(c.code)) return &c;
    return nullptr;
}

qint64 standardsOf(const char* code) {
    qint64 n = 0;
    // The comparison counts as 1 when the codes are equal and 0 otherwise, which gives 9 for
    // gh-nacca and 1 for ke-cbc.
    for (const Standard& st : standards()) n += qstrcmp(st.curriculum, code) == 0;
    return n;
}

Json texts(const QStringList& list) {
    Json out = Json::array();
    for (const QString& t : list) out.push_back(s(t));
    return out;
}

// Looks at the first character, so text must point to a string and not be null.
Json orNull(const char* text) { return *text ? Json(text) : Json(); }

}  // namespace

void addCurriculumRoutes(Sandbox& sb) {
    sb.userRoute("GET", "/curricula", [](Call&) {
        Json out = Json::array();
        // Only the country passes through orNull: ib-pyp gets a null country, while the empty
        // authority of uk-nc stays an empty string.
        for (const Curriculum& c : curricula())
            out.push_back({{"code", c.code}, {"name", c.name}, {"authority", c.authority}, {"country", orNull(c.country)},
                           {"type", c.type}, {"standards_count", standardsOf(c.code)}});
        return ok({{"curricula", out}});
    });

    sb.userRoute("GET", "/curricula/{code}", [](Call& c) {
        const Curriculum* cur = find(c.args.value(QStringLiteral("code")));
        if (!cur) return fail(404, QStringLiteral("There is no such curriculum."));
        return ok({{"code", cur->code}, {"name", cur->name}, {"grades", texts(cur->grades)},
                   {"subjects", texts(cur->subjects)}});
    });

    sb.userRoute("GET", "/curricula/{code}/standards", [](Call& c) {
        const Curriculum* cur = find(c.args.value(QStringLiteral("code")));
        if (!cur) return fail(404, QStringLiteral("There is no such curriculum."));
        // An absent parameter switches its filter off. One that is present must equal the row's
        // text exactly, so an unknown grade gives an empty list with a normal reply.
        const auto grade = c.request.queryValue(QStringLiteral("grade"));
        const auto subject = c.request.queryValue(QStringLiteral("subject"));
        Json out = Json::array();
        for (const Standard& st : standards()) {
            if (qstrcmp(st.curriculum, cur->code) != 0) continue;
            if (grade && *grade != QString::fromUtf8(st.grade)) continue;
            if (subject && *subject != QString::fromUtf8(st.subject)) continue;
            out.push_back({{"code", st.code}, {"strand", st.strand}, {"outcome", st.outcome},
                           {"competency", orNull(st.competency)}, {"bloom", orNull(st.bloom)}});
        }
        return ok({{"standards", out}});
    });

    // Checks run in the order source, grade, subject, targets, provider, so a faulty request gets
    // its field error even when no AI provider is set up.
    sb.userRoute("POST", "/curriculum/translate", [](Call& c) {
        const Curriculum* source = find(c.text("source"));
        if (!source) return invalid("source", QStringLiteral("The selected source is invalid."));
        const QString grade = c.text("grade").trimmed();
        const QString subject = c.text("subject").trimmed();
        if (grade.isEmpty()) return invalid("grade", QStringLiteral("The grade field is required."));
        if (subject.isEmpty()) return invalid("subject", QStringLiteral("The subject field is required."));
        // A missing key becomes JSON null, which fails the array test below. Missing, wrongly
        // typed and empty targets therefore share one message.
        const Json targets = c.body.contains("targets") ? c.body["targets"] : Json();
        if (!targets.is_array() || targets.empty())
            return invalid("targets", QStringLiteral("Choose at least one curriculum to translate to."));
        // Every target is resolved before any text is written, so one unknown code rejects the
        // whole request. A code given twice stays in the list and gets two sections.
        std::vector<const Curriculum*> into;
        for (const Json& t : targets) {
            // The type test comes first because get<std::string>() throws on a value that is not a
            // string.
            const Curriculum* cur = t.is_string() ? find(QString::fromStdString(t.get<std::string>())) : nullptr;
            if (!cur) return invalid("targets", QStringLiteral("The selected targets are invalid."));
            into.push_back(cur);
        }
        if (!c.data.providers.contains(QStringLiteral("ai")))
            return fail(502, QStringLiteral("No AI provider is configured."));
        // This form of arg() fills the three places in a single pass, so a "%2" inside the grade
        // or subject is left as typed.
        QString mapping = QStringLiteral("%1 · %2 %3\n").arg(QString::fromLatin1(source->name), grade, subject);
        for (const Curriculum* cur : into) {
            // The grade at the same relative place in the other curriculum's list.
            const qsizetype at = std::max<qsizetype>(0, source->grades.indexOf(grade));
            const qsizetype n = cur->grades.size();
            // Multiplies before dividing, as at / size alone would truncate to 0. From gh-nacca,
            // B4 is index 5 of 11, so ke-cbc with 3 grades gets 5 * 3 / 11 = 1, "Grade 5". The
            // inner max avoids division by zero and the min keeps the index inside the target's
            // list.
            const QString nearest = n == 0 ? QStringLiteral("—")
                                           : cur->grades[std::min(n - 1, at * n / std::max<qsizetype>(1, source->grades.size()))];
            mapping += QStringLiteral("\n→ %1\n").arg(QString::fromLatin1(cur->name));
            mapping += QStringLiteral("• Nearest grade: %1 (sandbox mapping)\n").arg(nearest);
            // These last three lines are the same for every target and take nothing from
            // standards().
            mapping += QStringLiteral("• Strands: number sense, patterns, measurement\n");
            mapping += QStringLiteral("• Bloom levels kept: remember → apply\n");
            mapping += QStringLiteral("• Assessment: short written tasks and an end-of-unit quiz\n");
        }
        return ok({{"mapping", s(mapping)}, {"provider", "sandbox"}});
    });
}

}  // namespace sandbox
