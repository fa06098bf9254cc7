#include "core/json/json.h"
#include "core/json/json_split.h"
#include "support/test_registry.h"

#include <QRandomGenerator>
#include <QtTest>

#include <iterator>
#include <limits>

namespace {

// nlohmann's own reading of the same bytes: the reference.
std::optional<Json> reference(const QByteArray& bytes) {
    Json j = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

QByteArray shape(const std::optional<Json>& j) {
    if (!j) return "<invalid>";
    // Dump with the value types, so 1 and 1.0 and 1u stay apart.
    std::function<std::string(const Json&)> typed = [&](const Json& v) -> std::string {
        switch (v.type()) {
        case Json::value_t::object: {
            std::string s = "{";
            for (const auto& [k, x] : v.items()) s += Json(k).dump() + ":" + typed(x) + ",";
            return s + "}";
        }
        case Json::value_t::array: {
            std::string s = "[";
            for (const Json& x : v) s += typed(x) + ",";
            return s + "]";
        }
        case Json::value_t::number_unsigned: return "u" + v.dump();
        case Json::value_t::number_integer: return "i" + v.dump();
        case Json::value_t::number_float: return "f" + v.dump();
        default: return v.dump();
        }
    };
    return QByteArray::fromStdString(typed(*j));
}

// Read in one go, never in stretches.
std::optional<Json> plain(const QByteArray& bytes) {
    JsonSplit split;
    split.from = std::numeric_limits<qsizetype>::max();
    return parseJson(bytes, split);
}

// Read in stretches from the shortest array on, cut at every `step` bytes.
std::optional<Json> stretched(const QByteArray& bytes, qsizetype step, int threads) {
    JsonSplit split;
    split.from = 0;
    split.step = step;
    split.threads = threads;
    return parseJson(bytes, split);
}

// The cuts of the array at the first '[' as offsets: the commas, then the close.
QString cutsOf(const QByteArray& bytes, qsizetype step) {
    const char* begin = bytes.constData() + bytes.indexOf('[');
    const std::optional<JsonArrayCuts> cuts = cutJsonArray(begin, bytes.constData() + bytes.size(), step);
    if (!cuts) return QStringLiteral("open");
    QStringList out;
    for (const char* comma : cuts->commas) out << QString::number(comma - bytes.constData());
    out << QStringLiteral("]%1").arg(cuts->close - bytes.constData());
    return out.join(QLatin1Char(' '));
}

// A random JSON text: arrays and objects of any depth up to 4, strings with
// escapes, quotes, brackets, commas and UTF-8, numbers of every form.
QByteArray randomJson(QRandomGenerator& rng, int depth) {
    static const char* const strings[] = {"\"\"", "\"a,b\"", "\"[\"", "\"]}\"", "\"{\\\"x\\\":[1,2]}\"",
                                          "\"\\\\\"", "\"\\\\\\\"],\"", "\"caf\xC3\xA9 \xF0\x9F\x98\x80\"",
                                          "\"\\u00e9\\ud83d\\ude00\"", "\"tab\\t,\\n\""};
    static const char* const scalars[] = {"0", "-1", "18446744073709551615", "1.5e3", "-0.0", "true", "false", "null"};
    const int pick = int(rng.bounded(depth >= 4 ? 2 : 4));
    if (pick == 0) return strings[rng.bounded(int(std::size(strings)))];
    if (pick == 1) return scalars[rng.bounded(int(std::size(scalars)))];
    const int n = int(rng.bounded(7));
    const bool object = pick == 3;
    QByteArray out(object ? "{" : "[");
    for (int i = 0; i < n; ++i) {
        if (i) out += rng.bounded(3) ? "," : " , ";
        if (object) out += (rng.bounded(2) ? strings[rng.bounded(int(std::size(strings)))] : "\"k\"") + QByteArray(":");
        out += randomJson(rng, depth + 1);
    }
    return out + (object ? "}" : "]");
}

}  // namespace

class TestJsonParse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every input reads exactly as nlohmann reads it: value, types and order, or invalid.
    void sameAsReference_data() {
        QTest::addColumn<QByteArray>("bytes");
        const char* inputs[] = {
            "{\"b\":1,\"a\":[true,false,null],\"c\":{\"d\":\"e\"}}", "  \n\t{ \"a\" : 1 }  ", "[]", "{}", "[[],{}]",
            "0", "-0", "42", "-42", "18446744073709551615", "18446744073709551616", "-9223372036854775808",
            "-9223372036854775809", "1.5", "-2.25e3", "1E5", "1e400", "-1e400", "1e-400", "-1e-400", "123456789012345678901234567890", "2.5e-320", "5.0", "0.1",
            "01", "1.", ".5", "-", "+1", "1e", "1e+", "NaN", "Infinity", "0x10",
            "\"plain\"", "\"esc \\\" \\\\ \\/ \\b \\f \\n \\r \\t\"", "\"\\u00e9\\u4e2d\\ud83d\\ude00\"", "\"\\ud83d\"",
            "\"\\ude00\"", "\"\\ud83dx\"", "\"\\u12\"", "\"\\x\"", "\"caf\xC3\xA9\"", "\"\xF0\x9F\x98\x80\"",
            "\"\xC3\"", "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"", "\"\xFF\"", "\"tab\there\"",
            "\"unterminated", "{\"a\":1,\"a\":2,\"b\":3,\"a\":4}", "{\"a\":1,}", "[1,]", "{\"a\" 1}", "{a:1}",
            "true", "false", "null", "tru", "nul", "[1] x", "{} {}", "", "   ", "\xEF\xBB\xBF{\"bom\":1}",
            "{\"\":0}", "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18]",
        };
        for (const char* in : inputs) QTest::newRow(in) << QByteArray(in);
        // A big object: repeated keys across the hashed path.
        QByteArray big = "{";
        for (int i = 0; i < 40; ++i) big += "\"k" + QByteArray::number(i % 25) + "\":" + QByteArray::number(i) + ",";
        big += "\"end\":true}";
        QTest::newRow("40 members, 15 repeated") << big;
        QTest::newRow("embedded NUL") << QByteArray("\"a\0b\"", 5);
    }
    void sameAsReference() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(shape(parseJson(bytes)), shape(reference(bytes)));
    }

    // Strings long enough to be stepped over many bytes at a time: a byte
    // that ends the plain run (an escape, a quote, a control byte, a longer
    // sequence, whole or broken) read as nlohmann reads it, at every place.
    void stringsReadAsReferenceWhereverTheirSpecialBytesFall() {
        const QByteArray specials[] = {"\\\"", "\\\\", "\\u00e9", "\x01", "\x1f", "\x7f", "\xC3\xA9",
                                       "\xF0\x9F\x98\x80", "\xC3", "\xFF", "\"", " "};
        for (int length = 0; length <= 40; ++length) {
            for (int at = 0; at <= length; ++at) {
                for (const QByteArray& special : specials) {
                    const QByteArray text = QByteArray(at, 'a') + special + QByteArray(length - at, 'b');
                    for (const QByteArray& bytes : {"[\"" + text + "\",1]", "{\"" + text + "\":1}", "\"" + text + "\""}) {
                        const QByteArray expected = shape(reference(bytes));
                        if (shape(parseJson(bytes)) != expected) QFAIL(bytes.toPercentEncoding().constData());
                    }
                }
            }
        }
    }

    // Where a long array is cut: only at its own commas, never in a string
    // (escaped quotes and backslashes included) or a nested value.
    void cuts_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("expected");
        QTest::newRow("every comma") << QByteArray("[1,2,3]") << 1 << "2 4 ]6";
        QTest::newRow("every fourth byte") << QByteArray("[1,2,3,4,5]") << 4 << "4 8 ]10";
        QTest::newRow("no comma") << QByteArray("[1]") << 1 << "]2";
        QTest::newRow("empty") << QByteArray("[ ]") << 1 << "]2";
        QTest::newRow("comma in a string") << QByteArray("[\"a,b\",1]") << 1 << "6 ]8";
        QTest::newRow("brackets in a string") << QByteArray("[\"]\",\"[{\",2]") << 1 << "4 9 ]11";
        QTest::newRow("escaped quote") << QByteArray("[\"a\\\",\",1]") << 1 << "7 ]9";
        QTest::newRow("escaped backslash before the quote") << QByteArray("[\"a\\\\\",1]") << 1 << "6 ]8";
        QTest::newRow("three backslashes") << QByteArray("[\"\\\\\\\",\",1]") << 1 << "8 ]10";
        QTest::newRow("nested array") << QByteArray("[[1,2],[3]]") << 1 << "6 ]10";
        QTest::newRow("nested object") << QByteArray("[{\"a\":1,\"b\":[2,3]},4]") << 1 << "18 ]20";
        QTest::newRow("unicode") << QByteArray("[\"\xC3\xA9,\",\"\\u005d\"]") << 1 << "6 ]15";
        QTest::newRow("member of an object") << QByteArray("{\"users\":[1,2],\"n\":2}") << 1 << "11 ]13";
        QTest::newRow("unterminated string") << QByteArray("[\"a,1]") << 1 << "open";
        QTest::newRow("unclosed") << QByteArray("[1,[2,3]") << 1 << "open";
        QTest::newRow("string ends at a backslash") << QByteArray("[\"a\\") << 1 << "open";
        QTest::newRow("closed by a brace") << QByteArray("[1,2}") << 1 << "2 ]4";
    }
    void cuts() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, step);
        QFETCH(QString, expected);
        QCOMPARE(cutsOf(bytes, step), expected);
    }

    // Long arrays, walked a block of bytes at a time: cut exactly where a
    // byte-by-byte walk cuts, wherever strings, escapes and nesting fall
    // against the blocks.
    void longArraysAreCutAsByteByByte() {
        // The array's own commas and its closing bracket, found byte by byte.
        const auto expected = [](const QByteArray& bytes, qsizetype step) {
            QStringList out;
            const qsizetype open = bytes.indexOf('[');
            qsizetype last = open;
            int depth = 0;
            for (qsizetype i = open; i < bytes.size(); ++i) {
                const char c = bytes[i];
                if (c == '"') {
                    for (++i; i < bytes.size() && bytes[i] != '"'; ++i)
                        if (bytes[i] == '\\') ++i;
                    if (i >= bytes.size()) return QStringLiteral("open");
                } else if (c == '[' || c == '{') {
                    ++depth;
                } else if (c == ']' || c == '}') {
                    if (depth == 0 || --depth == 0) return (out << QStringLiteral("]%1").arg(i)).join(QLatin1Char(' '));
                } else if (c == ',' && depth == 1 && i - last >= step) {
                    out << QString::number(i);
                    last = i;
                }
            }
            return QStringLiteral("open");
        };
        QRandomGenerator rng(20261218);
        for (int round = 0; round < 400; ++round) {
            QByteArray bytes = rng.bounded(2) ? "{\"list\":[" : "[";
            const int items = int(1 + rng.bounded(60));
            for (int i = 0; i < items; ++i) {
                if (i) bytes += ',';
                // Runs of backslashes and quotes of every length, so that they straddle the blocks.
                if (rng.bounded(3) == 0) bytes += "\"" + QByteArray(int(2 * rng.bounded(5)), '\\') + "\\\"],{\"";
                else bytes += randomJson(rng, 1);
            }
            bytes += ']';
            if (round % 4 == 3) {  // cut short, the opening bracket kept
                const qsizetype after = bytes.size() - bytes.indexOf('[') - 1;
                bytes.chop(int(1 + rng.bounded(int(std::min<qsizetype>(after - 1, 40)))));
            }
            for (const qsizetype step : {qsizetype(1), qsizetype(7), qsizetype(63), qsizetype(64), qsizetype(200)})
                QVERIFY2(cutsOf(bytes, step) == expected(bytes, step), bytes.constData());
        }
    }

    // Read in stretches, every input reads as in one go: value, types and order, or invalid.
    void stretchesReadAsOne_data() {
        QTest::addColumn<QByteArray>("bytes");
        const char* inputs[] = {
            "[1,2,3]", "[]", "[ ]", "[1]", "{\"users\":[{\"a\":1},{\"a\":2}],\"n\":2}", "[[1,2],[3,[4,5]],[]]",
            "[\"a,b\",\"]\",\"[\",\"\\\"\",\"\\\\\"]", "[\"\xC3\xA9\",\"\\u00e9\\ud83d\\ude00\",\"\xF0\x9F\x98\x80\"]",
            "{\"a\":[1,2],\"a\":[3,4]}", "[1,2,]", "[,1]", "[1,,2]", "[1 2]", "[1,2}", "{\"a\":[1,2}", "[1,2",
            "[\"a,1]", "[1,2] x", "[1,\"\\ud83d\"]", "[1,\"\xC3\"]", "[1,01]", "[{\"a\":1,}]", "[1,[2,3]",
            "{\"m\":[1,2],\"n\":[3,4]}", "[[[\"deep\",[1]]],2]", "  [ 1 , 2 ]  ", "\xEF\xBB\xBF[1,2]",
        };
        for (const char* in : inputs) QTest::newRow(in) << QByteArray(in);
    }
    void stretchesReadAsOne() {
        QFETCH(QByteArray, bytes);
        const QByteArray expected = shape(reference(bytes));
        QCOMPARE(shape(plain(bytes)), expected);
        for (int step = 1; step <= 6; ++step) QCOMPARE(shape(stretched(bytes, step, 3)), expected);
    }

    // Random texts, whole and damaged, read alike in stretches and in one go.
    void stretchesReadAsOneAtRandom() {
        QRandomGenerator rng(20261217);
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes = randomJson(rng, 0);
            if (bytes.startsWith('{') || rng.bounded(2)) bytes = "{\"list\":" + bytes + ",\"n\":1}";
            if (round % 3 == 1 && !bytes.isEmpty()) {
                // A byte dropped, doubled or changed into a structural one.
                const int at = int(rng.bounded(int(bytes.size())));
                static const char structural[] = "[]{},:\"\\ ";
                switch (rng.bounded(3)) {
                case 0: bytes.remove(at, 1); break;
                case 1: bytes.insert(at, bytes.at(at)); break;
                default: bytes[at] = structural[rng.bounded(int(sizeof structural - 1))]; break;
                }
            }
            const QByteArray expected = shape(plain(bytes));
            QCOMPARE(expected, shape(reference(bytes)));
            const qsizetype step = qsizetype(1 + rng.bounded(12));
            const int threads = int(2 + rng.bounded(3));
            QVERIFY2(shape(stretched(bytes, step, threads)) == expected, bytes.constData());
            QVERIFY2(shape(parseJson(bytes)) == expected, bytes.constData());
        }
    }

    // A long reply as the server sends its lists: read in stretches by
    // default, and the same as in one go.
    void longListReadsAsOne() {
        QByteArray bytes = "{\"users\":[";
        for (int i = 0; i < 20000; ++i) {
            if (i) bytes += ',';
            bytes += "{\"id\":" + QByteArray::number(i) + ",\"name\":\"User \\\"" + QByteArray::number(i) +
                     "\\\" [x], {y}\",\"tags\":[\"a\",[1,2.5,null]],\"ok\":" + (i % 2 ? "true" : "false") + "}";
        }
        bytes += "],\"counts\":{\"total\":20000}}";
        QVERIFY(bytes.size() > JsonSplit().from);
        const std::optional<Json> one = plain(bytes);
        QVERIFY(one);
        const std::optional<Json> split = parseJson(bytes);
        QVERIFY(split);
        QVERIFY(*split == *one);
        QCOMPARE((*split)["users"].size(), size_t(20000));
        // Damaged late in the list: the same failure.
        QByteArray broken = bytes;
        broken[broken.size() - 40] = '}';
        QVERIFY(!plain(broken));
        QVERIFY(!parseJson(broken));
    }

    // Deep nesting is refused instead of being handed to recursive code.
    void depthIsBounded() {
        const QByteArray ok = QByteArray(500, '[') + QByteArray(500, ']');
        QVERIFY(parseJson(ok));
        const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
        QVERIFY(!parseJson(deep));
        QVERIFY(!parseJson("{\"m\":" + QByteArray(2000, '[') + QByteArray(2000, ']') + "}"));
        // The same bound for an array read in stretches.
        const QByteArray list = "[" + ok + "," + ok + "]";
        QCOMPARE(bool(stretched(list, 1, 2)), bool(plain(list)));
        const QByteArray deeper = "[" + QByteArray(512, '[') + QByteArray(512, ']') + ",1]";
        QVERIFY(!plain(deeper));
        QVERIFY(!stretched(deeper, 1, 2));
    }
};

QUORVIN_TEST(TestJsonParse)
#include "test_json_parse.moc"
