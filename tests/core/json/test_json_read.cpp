/*
 * Checks how typed reads turn JSON members into values, fallbacks or a recorded failure. A read
 * that fails still returns something, so the outcome is judged by asking the reader afterwards;
 * readers for nested objects and list items report into the reader they came from, with the path
 * in front. Small tables fix the rule for each kind of read, and longer lists check that reading
 * in stretches keeps the order and the first failure. Random documents are then parsed twice, with
 * lists as values and with lists kept as text, and both must read alike. Random inputs use fixed
 * seeds, so a failing round can be repeated.
 */
#include "core/json/json_read.h"
#include "core/json/json_split.h"
#include "support/test_registry.h"

#include <QtTest>

#include <functional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Reads member "k" of {"k": <value>} (or of {} for "<absent>") with one rule,
// giving the result as text, or "FAIL" when the reading failed.
QString readAs(const QString& rule, const QByteArray& value) {
    // The braces build an object because the single inner pair starts with a string. Json::parse
    // throws on malformed text here, so each value in the table must be valid JSON.
    const Json obj = value == "<absent>" ? Json::object() : Json{{"k", Json::parse(value.toStdString())}};
    JsonReader r(obj);
    QString out;
    // The fallbacks "d", 7 and 0.5 differ from what the rows of their rules read from a present
    // value, so a fallback cannot pass for a real reading. A rule name missing from this chain
    // gives an empty text, not "FAIL".
    if (rule == "text") out = r.text("k", QStringLiteral("d"));
    else if (rule == "textNoDefault") out = r.text("k");
    else if (rule == "optText") out = r.optText("k").value_or(QStringLiteral("<none>"));
    else if (rule == "integer") out = QString::number(r.integer("k", 7));
    else if (rule == "requiredInt") out = QString::number(r.requiredInt("k"));
    else if (rule == "real") out = QString::number(r.real("k", 0.5));
    else if (rule == "flag") out = r.flag("k") ? QStringLiteral("true") : QStringLiteral("false");
    else if (rule == "texts") out = r.texts("k").join(QLatin1Char('|'));
    else if (rule == "object") out = QString::number(r.object("k").json().size());
    else if (rule == "optObject") out = QString::number(r.optObject("k").json().size());
    else if (rule == "wholeNumber") out = QString::number(r.wholeNumber("k", 7));
    else if (rule == "values") {
        QStringList items;
        for (const Json& v : r.values("k")) items << textOf(v);
        out = items.join(QLatin1Char('|'));
    }
    // Checked after the read, since the failure is recorded in the reader and the returned value
    // alone does not show it.
    return r.ok() ? out : QStringLiteral("FAIL");
}

struct Stat {
    QString label;
    QString value;
};

// Both members have an empty fallback and text accepts numbers, so a missing value becomes an
// empty string and 4 becomes "4". Only an item that is not an object can fail here.
Stat readStat(JsonReader& r) { return {r.text("label", QString()), r.text("value", QString())}; }

// A list item of many shapes: members in any order, missing, repeated, with
// an escaped key, nested; now and then no object at all.
QByteArray randomItem(std::mt19937& random) {
    // The third key is an escaped spelling of "ab", so it and the plain "ab" name the same member
    // and can repeat each other within one item. The last two hold an escaped quote and an escaped
    // backslash.
    static const char* const keys[] = {"a", "b", "c", "a\\u0062", "ab", "", "q\\\"", "\\\\"};
    // Keys and values are paired freely, so "c", which is read as an integer, often gets a text or
    // an object and makes its item fail. The long number is above the signed 64-bit range.
    static const char* const values[] = {"1", "-2.5", "18446744073709551615", "\"x\"", "\"a plain text of more than sixteen bytes\"",
                                         "\"esc \\\" q\"", "\"caf\xC3\xA9\"", "true", "null", "{\"a\":1}",
                                         "{\"b\":[1,{\"a\":2}]}", "[1,\"x\"]", "{}"};
    static const char* const others[] = {"3", "\"s\"", "[]", "null"};
    // About one item in twelve is not an object, which makes a list of records fail at that place.
    if (random() % 12 == 0) return others[random() % std::size(others)];
    QByteArray out = "{";
    // Zero to four members are drawn from eight keys without removing those already used, so empty
    // objects and repeated keys both occur.
    const int n = int(random() % 5);
    for (int i = 0; i < n; ++i) {
        if (i) out += ',';
        out += QByteArray("\"") + keys[random() % std::size(keys)] + "\":" + values[random() % std::size(values)];
    }
    return out + "}";
}

// Everything a reader gets from a reply's lists, as one text: the records of
// "list", its failure, and "other" read as values; nothing when a kept text
// was not JSON.
std::optional<QString> readLists(const Json& doc) {
    JsonReader r(doc);
    QStringList out;
    // The whole item is written out beside the two members read from it, so a difference in a
    // member that no rule reads still shows in the text.
    const QList<QString> items = r.list("list", [](JsonReader& item) {
        return textOf(item.json()) + QStringLiteral(" a=") + item.text("a", QStringLiteral("-")) +
               QStringLiteral(" c=") + QString::number(item.integer("c", 0));
    });
    out << items;
    // The failure text names the place, so two readings agree only if they failed at the same item
    // and member.
    out << (r.ok() ? QStringLiteral("ok") : r.failure()->what);
    // Records with no empty form are gathered another way.
    struct Named {
        explicit Named(QString n) : name(std::move(n)) {}
        QString name;
    };
    // The reader may already hold a failure from the first pass. The comparison stays fair because
    // both forms of the document go through this same sequence of reads.
    for (const Named& named : r.list("list", [](JsonReader& item) { return Named(item.text("b", QStringLiteral("-"))); }))
        out << named.name;
    // A list kept as text must still count as an array here, and damage to the document may have
    // turned "other" into something else.
    out << QString::number(r.isArray("other"));
    for (const Json& v : r.values("other")) out << textOf(v);
    // Asked once both lists have been read. A false answer discards all that was gathered, so the
    // caller sees the same empty result as for a document that did not parse.
    if (!r.keptListsAreJson()) return std::nullopt;
    return out.join(QLatin1Char('\n'));
}

}  // namespace

class TestJsonRead : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rules_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected");
        struct Row { const char* rule; const char* value; const char* expected; };
        // A few rows show the limits. The integer rule cuts toward zero, so 3.9 gives 3 and -3.9
        // gives -3, and it clamps 1e30 to 9223372036854775807. The wholeNumber rule goes by how
        // the number is written, so 3.0 and 1e3 fail although their values are whole. The text
        // rule keeps 5.0 as "5.0", while optText refuses any number. A flag is true only for the
        // literal true, and other values read as false without a failure.
        const Row rows[] = {
            {"text", R"("abc")", "abc"}, {"text", "12", "12"}, {"text", "3.5", "3.5"}, {"text", "5.0", "5.0"},
            {"text", "true", "true"}, {"text", "null", "d"}, {"text", "<absent>", "d"},
            {"text", R"({"a":1})", R"({"a":1})"}, {"text", R"("")", ""},
            {"textNoDefault", "<absent>", "null"}, {"textNoDefault", "null", "null"}, {"textNoDefault", "7", "7"},
            {"optText", R"("x")", "x"}, {"optText", R"("")", ""}, {"optText", "<absent>", "<none>"},
            {"optText", "null", "<none>"}, {"optText", "5", "FAIL"}, {"optText", "false", "FAIL"},
            {"integer", "3.9", "3"}, {"integer", "-3.9", "-3"}, {"integer", "12", "12"}, {"integer", "<absent>", "7"},
            {"integer", "null", "7"}, {"integer", R"("12")", "FAIL"}, {"integer", "true", "FAIL"},
            {"integer", "1e30", "9223372036854775807"}, {"integer", "18446744073709551615", "9223372036854775807"},
            {"requiredInt", "4", "4"}, {"requiredInt", "4.7", "4"}, {"requiredInt", "<absent>", "FAIL"},
            {"requiredInt", "null", "FAIL"}, {"requiredInt", R"("4")", "FAIL"},
            {"real", "2", "2"}, {"real", "2.25", "2.25"}, {"real", "<absent>", "0.5"}, {"real", "null", "0.5"},
            {"real", R"("2")", "FAIL"},
            {"flag", "true", "true"}, {"flag", "false", "false"}, {"flag", R"("true")", "false"}, {"flag", "1", "false"},
            {"flag", "<absent>", "false"}, {"flag", "null", "false"},
            {"texts", R"(["a",1,true,null,2.5])", "a|1|true|null|2.5"}, {"texts", "<absent>", ""}, {"texts", "null", ""},
            {"texts", R"("a")", "FAIL"}, {"texts", R"({"a":1})", "FAIL"},
            {"object", R"({"a":1,"b":2})", "2"}, {"object", "<absent>", "FAIL"}, {"object", "null", "FAIL"},
            {"object", "[1]", "FAIL"}, {"object", R"("x")", "FAIL"},
            {"optObject", R"({"a":1})", "1"}, {"optObject", "<absent>", "0"}, {"optObject", "null", "0"},
            {"optObject", "[1]", "FAIL"}, {"optObject", R"("x")", "FAIL"},
            {"wholeNumber", "12", "12"}, {"wholeNumber", "-4", "-4"}, {"wholeNumber", "<absent>", "7"},
            {"wholeNumber", "null", "7"}, {"wholeNumber", "3.0", "FAIL"}, {"wholeNumber", "3.5", "FAIL"},
            {"wholeNumber", "1e3", "FAIL"}, {"wholeNumber", R"("3")", "FAIL"}, {"wholeNumber", "true", "FAIL"},
            {"values", R"([{"a":1},2,"x",null])", R"({"a":1}|2|x|null)"}, {"values", "<absent>", ""},
            {"values", "null", ""}, {"values", R"({"a":1})", "FAIL"}, {"values", R"("x")", "FAIL"},
        };
        // The conversions are needed because the stream operator turns a plain char pointer into a
        // QString, which would not match the QByteArray column.
        for (const Row& row : rows)
            QTest::addRow("%s %s", row.rule, row.value) << QString::fromLatin1(row.rule) << QByteArray(row.value)
                                                        << QString::fromUtf8(row.expected);
    }
    void rules() {
        QFETCH(QString, rule);
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        QCOMPARE(readAs(rule, value), expected);
    }

    // Records in lists: items in order, the first failure kept with where it was.
    void listsOfRecords() {
        const Json good = Json::parse(R"({"stats":[{"label":"A","value":4},{"label":"B"}]})");
        Result<QList<Stat>> stats = readRecord(good, [](JsonReader& r) { return r.list("stats", readStat); });
        QVERIFY(stats.ok());
        QCOMPARE(stats.value().size(), 2);
        QCOMPARE(stats.value()[0].value, QStringLiteral("4"));
        QCOMPARE(stats.value()[1].label, QStringLiteral("B"));
        QCOMPARE(stats.value()[1].value, QString());

        // The id is read only for the failure it can record; its value is dropped. It is read
        // before the name, so an item with both wrong would report the id.
        auto strict = [](JsonReader& r) {
            return r.list("rows", [](JsonReader& item) {
                item.requiredInt("id");
                return item.optText("name");
            });
        };
        // Item 1 fails on its name, which is a number, and item 2 on its id, which is a text. Only
        // the first is reported, with indexes counted from 0.
        Result<QList<std::optional<QString>>> bad =
            readRecord(Json::parse(R"({"rows":[{"id":1,"name":"a"},{"id":2,"name":7},{"id":"x"}]})"), strict);
        QVERIFY(!bad.ok());
        QVERIFY(bad.readError());
        QVERIFY(!bad.apiError());
        QVERIFY2(bad.readError()->what.startsWith(QStringLiteral("rows[1].name")), qPrintable(bad.readError()->what));

        auto notObject = readRecord(Json::parse(R"({"stats":[{"label":"A"},3]})"),
                                    [](JsonReader& r) { return r.list("stats", readStat); });
        QVERIFY(notObject.readError());
        // A null list reads as an empty one without a failure, unlike the list above, which holds
        // an item that is not an object.
        QCOMPARE(readRecord(Json::parse(R"({"stats":null})"), [](JsonReader& r) { return r.list("stats", readStat); })
                     .value().size(), 0);
    }

    // A long list is read in stretches: the items stay in order and the
    // first failure in the list is the one kept, wherever the stretches lie.
    void longListsOfRecords() {
        // Three times the length at which stretches begin, so these lists are past that limit and
        // stay so if the constant changes.
        constexpr int n = int(JsonReader::listInStretchesFrom) * 3;
        auto listOf = [](const std::function<Json(int)>& item) {
            Json rows = Json::array();
            for (int i = 0; i < n; ++i) rows.push_back(item(i));
            // The list sits one object down, so a reported place must join both levels, as in
            // page.rows[1].name.
            return Json{{"page", {{"rows", rows}}}};
        };
        auto strict = [](JsonReader& r) {
            return r.object("page").list("rows", [](JsonReader& item) {
                item.requiredInt("id");
                return item.optText("name").value_or(QString());
            });
        };
        // Each name carries its own index, so stretches joined in the wrong order would show at
        // the first misplaced item.
        const Json good = listOf([](int i) { return Json{{"id", i}, {"name", "N" + std::to_string(i)}}; });
        Result<QList<QString>> names = readRecord(good, strict);
        QVERIFY(names.ok());
        QCOMPARE(names.value().size(), n);
        for (int i = 0; i < n; ++i) QCOMPARE(names.value().at(i), QStringLiteral("N%1").arg(i));

        // Two failures far apart: the earlier one, with where it was.
        for (int first : {1, n / 2, n - 2}) {
            // Item `first` fails on its name and the next one on its id. The largest start is n -
            // 2 so that the second failure, at n - 1, is still inside the list. The other items
            // have no name, which is allowed.
            const Json bad = listOf([&](int i) {
                if (i == first) return Json{{"id", i}, {"name", 7}};
                if (i == first + 1) return Json{{"id", "x"}};
                return Json{{"id", i}};
            });
            const Result<QList<QString>> r = readRecord(bad, strict);
            QVERIFY(r.readError());
            QVERIFY2(r.readError()->what.startsWith(QStringLiteral("page.rows[%1].name").arg(first)),
                     qPrintable(r.readError()->what));
        }
        // Records that have no empty form are read alike.
        struct Named {
            explicit Named(QString n) : name(std::move(n)) {}
            QString name;
        };
        // If the type gained a default constructor, this part would repeat the QString case above
        // without any test failing, so the build stops instead.
        static_assert(!std::is_default_constructible_v<Named>);
        auto named = [](JsonReader& r) {
            return r.object("page").list("rows", [](JsonReader& item) {
                item.requiredInt("id");
                return Named(item.optText("name").value_or(QString()));
            });
        };
        const Result<QList<Named>> records = readRecord(good, named);
        QVERIFY(records.ok());
        QCOMPARE(records.value().size(), n);
        for (int i = 0; i < n; ++i) QCOMPARE(records.value().at(i).name, QStringLiteral("N%1").arg(i));
        // The single failure lies in the middle, so with records that cannot be created empty the
        // items before and after it read well and the list as a whole is still refused.
        const Json badName = listOf([](int i) { return i == n / 2 ? Json{{"id", i}, {"name", 7}} : Json{{"id", i}}; });
        const Result<QList<Named>> refused = readRecord(badName, named);
        QVERIFY(refused.readError());
        QVERIFY2(refused.readError()->what.startsWith(QStringLiteral("page.rows[%1].name").arg(n / 2)),
                 qPrintable(refused.readError()->what));

        // Every object here has a text as its id, so item 0 already fails. The item near the end
        // that is not an object must not be reported ahead of it, even if another stretch meets it
        // first.
        const Json notObject = listOf([](int i) { return i == n - 5 ? Json(3) : Json{{"id", "late"}}; });
        const Result<QList<QString>> early = readRecord(notObject, strict);
        QVERIFY(early.readError());
        QVERIFY2(early.readError()->what.startsWith(QStringLiteral("page.rows[0].id")), qPrintable(early.readError()->what));
        // Now the ids are good and the odd item is the only failure. Its message names the list
        // and gives the index in words, since there is no member inside the item to point at.
        const Json onlyNotObject = listOf([](int i) { return i == n - 5 ? Json(3) : Json{{"id", i}}; });
        const Result<QList<QString>> late = readRecord(onlyNotObject, strict);
        QVERIFY(late.readError());
        QCOMPARE(late.readError()->what, QStringLiteral("page.rows: item %1 is not an object").arg(n - 5));
    }

    void nestedObjects() {
        const Json reply = Json::parse(R"({"plan":{"slug":"pro"},"user":{"name":"Ann","id":"x"},"bad":3})");
        JsonReader r(reply);
        QCOMPARE(r.objectOrEmpty("plan").text("slug", QStringLiteral("free")), QStringLiteral("pro"));
        QCOMPARE(r.objectOrEmpty("missing").text("slug", QStringLiteral("free")), QStringLiteral("free"));
        // The member is present but is a number. It is treated like a missing one and records no
        // failure, whereas object and optObject both refuse a wrong type.
        QCOMPARE(r.objectOrEmpty("bad").text("slug", QStringLiteral("free")), QStringLiteral("free"));
        QVERIFY(r.ok());
        const JsonReader user = r.object("user");
        QCOMPARE(user.text("name", QString()), QStringLiteral("Ann"));
        // The id is a text, so this fails in the nested reader. The checks below look at the outer
        // reader, which must know of it with "user." in front.
        user.requiredInt("id");
        QVERIFY(!r.ok());
        QVERIFY2(r.failure()->what.startsWith(QStringLiteral("user.id")), qPrintable(r.failure()->what));

        JsonReader notAnObject(Json::array({1, 2}));
        QCOMPARE(notAnObject.text("k", QStringLiteral("d")), QStringLiteral("d"));
        QVERIFY(notAnObject.ok());
    }

    // A reply's long lists kept as text read as the arrays they hold: the same
    // records, failures (with their places) and values; where such a text is
    // not JSON, the reader says so, as the parser said of the whole.
    void longListsKeptAsTextReadAsValues() {
        // The standard fixes the sequence this generator gives for a seed, so the same documents
        // are built on every platform.
        std::mt19937 random(20261218);
        int keptLists = 0;
        for (int round = 0; round < 1500; ++round) {
            QByteArray bytes = "{\"list\":[";
            // Zero to 39 items, so empty and very short lists are covered as well.
            const int count = int(random() % 40);
            for (int i = 0; i < count; ++i) bytes += (i ? "," : "") + randomItem(random);
            bytes += "],\"other\":[";
            for (int i = 0; i < 6; ++i) bytes += (i ? "," : "") + randomItem(random);
            bytes += "]";
            // About one document in eight repeats the "list" key, and both parses must settle the
            // repeat alike. The second list ends in a number, so reading it as records fails.
            if (random() % 8 == 0) bytes += ",\"list\":[{\"a\":\"again\"},2]";
            bytes += ",\"n\":1}";
            if (round % 3 == 1) {
                // A byte dropped, doubled or changed into a structural one.
                const int at = int(random() % bytes.size());
                // Swapping in one of these bytes can open, close or split a value or a string. The
                // result may still be valid JSON, so the parse into values decides what is
                // expected.
                static const char structural[] = "[]{},:\"\\ 0";
                switch (random() % 3) {
                case 0: bytes.remove(at, 1); break;
                case 1: bytes.insert(at, bytes.at(at)); break;
                // The size less one leaves out the terminating zero of the array, which is not
                // meant to be drawn.
                default: bytes[at] = structural[random() % (sizeof structural - 1)]; break;
                }
            }
            JsonSplit split;
            // From 0 on, short lists are split as well. With steps of 1 to 400 bytes and two to
            // four threads, the cuts fall at many different places in the items.
            split.from = 0;
            split.step = qsizetype(1 + random() % 400);
            split.threads = int(2 + random() % 3);
            const std::optional<Json> values = parseJson(bytes, split);
            // Set only after the reference parse, so both parses share the same cuts and threads
            // and differ in this setting alone.
            split.defer = true;
            const std::optional<Json> kept = parseJson(bytes, split);
            if (kept)
                for (const auto& [key, value] : kept->items()) keptLists += isDeferredArray(value);
            // Damage outside a kept text can fail the parse at once, while damage inside one may
            // show only when the list is read. Both end as an empty result here.
            const std::optional<QString> read = kept ? readLists(*kept) : std::nullopt;
            if (!values) {
                // The document is not JSON, so reading the kept form must come to nothing too,
                // even if its parse had let the text through.
                QVERIFY2(!read, bytes.constData());
                continue;
            }
            QVERIFY2(read, bytes.constData());
            QCOMPARE(*read, *readLists(*values));
        }
        // Without this the test could pass with no list ever kept as text, comparing two identical
        // readings.
        QVERIFY(keptLists > 1000);
    }

    // A member is found wherever the last one was, in any order of reading:
    // again, backwards, absent ones between, a key that begins another.
    void membersAreFoundInAnyOrderOfReading() {
        // "na" is present and begins "name", while "n" begins both and is absent, so a match on
        // the first letters alone would be caught. The null "role" is a member and must be found.
        const Json obj = Json::parse(R"({"id":1,"name":"Ann","na":"x","email":"a@b","role":null,"zone":{"k":2}})");
        const std::vector<std::string> keys{"id", "name", "na", "n", "email", "role", "zone", "missing", ""};
        std::mt19937 random(7);
        // A new reader starts each round with nothing found yet. Twelve reads over nine keys
        // repeat at least one key in every round.
        for (int round = 0; round < 200; ++round) {
            JsonReader r(obj);
            for (int step = 0; step < 12; ++step) {
                const std::string& key = keys[random() % keys.size()];
                const auto it = obj.find(key);
                // The addresses are compared, so the reader must return the element inside obj
                // itself. An absent key is expected as a null pointer.
                const Json* expected = it == obj.end() ? nullptr : &*it;
                QVERIFY2(r.find(key.c_str()) == expected, key.c_str());
            }
        }
        const Json none = Json::object();
        JsonReader empty(none);
        // An object without members leaves the search no place to start from, and it must still
        // answer with null.
        QVERIFY(!empty.find("id"));
    }
};

QUORVIN_TEST(TestJsonRead)
#include "test_json_read.moc"
