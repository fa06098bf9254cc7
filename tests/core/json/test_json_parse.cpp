#include "core/json/json.h"
#include "support/test_registry.h"

#include <QtTest>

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

    // Deep nesting is refused instead of being handed to recursive code.
    void depthIsBounded() {
        const QByteArray ok = QByteArray(500, '[') + QByteArray(500, ']');
        QVERIFY(parseJson(ok));
        const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
        QVERIFY(!parseJson(deep));
        QVERIFY(!parseJson("{\"m\":" + QByteArray(2000, '[') + QByteArray(2000, ']') + "}"));
    }
};

QUORVIN_TEST(TestJsonParse)
#include "test_json_parse.moc"
