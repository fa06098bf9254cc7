// The reading helpers: any bytes through parseJson (which must read what
// nlohmann's parser reads, within its nesting bound) and textOf, and every
// getter of JsonReader over every member of what was read, into nested
// objects and list items, holding the reading rules.

#include "core/json/json.h"
#include "core/json/json_read.h"
#include "fuzz_support.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using quorvin::fuzz::require;

namespace {

void readMembers(const JsonReader& r, int depth);

// How deep arrays and objects nest (brackets in strings do not count).
int nesting(const QByteArray& bytes) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

void readMember(const JsonReader& r, const char* key, int depth) {
    const Json* raw = r.find(key);
    const bool present = raw && !raw->is_null();
    const QString def = QStringLiteral("<default>");

    const QString text = r.text(key, def);
    require(present ? text == textOf(*raw) : text == def, "text: the text form, or the default");
    if (!present) require(r.text(key) == QLatin1String("null"), "text without a default: \"null\"");
    require(r.flag(key) == (raw && raw->is_boolean() && raw->get<bool>()), "flag: the literal true only");

    // Each getter that may fail gets a fresh reader, so one failure does not hide the next.
    const Json& obj = r.json();
    {
        JsonReader fresh(obj);
        const auto v = fresh.optText(key);
        require(fresh.ok() == (!present || raw->is_string()), "optional text: a string or nothing");
        require(!v || raw->is_string(), "optional text is only ever a string");
    }
    {
        JsonReader fresh(obj);
        const qint64 v = fresh.integer(key, -7);
        require(fresh.ok() == (!present || raw->is_number()), "integer: a number or nothing");
        if (present && raw->is_number_float() && std::isfinite(raw->get<double>()) &&
            std::fabs(raw->get<double>()) < 9.0e15)
            require(v == static_cast<qint64>(std::trunc(raw->get<double>())), "integer: truncated toward zero");
        if (!present) require(v == -7, "integer: the default when absent");
    }
    {
        JsonReader fresh(obj);
        (void)fresh.requiredInt(key);
        require(fresh.ok() == (present && raw->is_number()), "required integer: a number");
        require(fresh.ok() || fresh.failure()->what.contains(QLatin1String(key)), "a failure names its key");
    }
    {
        JsonReader fresh(obj);
        (void)fresh.real(key, 0.5);
        require(fresh.ok() == (!present || raw->is_number()), "real: a number or nothing");
    }
    {
        JsonReader fresh(obj);
        const QStringList items = fresh.texts(key);
        require(fresh.ok() == (!present || raw->is_array()), "list of texts: an array or nothing");
        if (present && raw->is_array()) require(items.size() == static_cast<qsizetype>(raw->size()), "every item kept");
    }
    if (depth <= 0) return;
    {
        JsonReader fresh(obj);
        const JsonReader nested = fresh.object(key);
        require(fresh.ok() == (raw && raw->is_object()), "required object: an object");
        readMembers(nested, depth - 1);
    }
    {
        JsonReader fresh(obj);
        const auto items = fresh.list(key, [depth](JsonReader& item) {
            readMembers(item, depth - 1);
            return item.text("id", QString());
        });
        bool allObjects = true;
        if (present && raw->is_array())
            for (const Json& item : *raw) allObjects = allObjects && item.is_object();
        require(fresh.ok() == (!present || (raw->is_array() && allObjects)), "list of records: an array of objects");
        if (!fresh.ok()) require(items.isEmpty(), "a failed list is empty");
    }
    readMembers(r.objectOrEmpty(key), depth - 1);
}

void readMembers(const JsonReader& r, int depth) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : r.json().items()) keys.push_back(key);
    keys.push_back("absent-key");
    for (const std::string& key : keys) readMember(r, key.c_str(), depth);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = quorvin::fuzz::bytes(data, size);
    const std::optional<Json> parsed = parseJson(input);
    // The reference reader is only asked about documents it can hold safely,
    // and without NUL bytes, which it takes for the end of the input.
    if (nesting(input) < 400 && !input.contains('\0')) {
        const Json reference = Json::parse(input.constBegin(), input.constEnd(), nullptr, false);
        require(reference.is_discarded() == !parsed.has_value(), "valid exactly where nlohmann's parser says so");
        if (parsed) require(reference == *parsed, "the same value, keys in the same order, as nlohmann's parser");
    }
    if (!parsed) return 0;
    const QString text = textOf(*parsed);
    if (parsed->is_string()) require(text == qstr(parsed->get<std::string>()), "a string's text form is itself");
    if (parsed->is_structured()) {
        // The text form of an array or object is JSON that reads back as the same value.
        const std::optional<Json> again = parseJson(text.toUtf8());
        require(again && *again == *parsed, "the text form of an object reads back");
    }
    JsonReader reader(*parsed);
    readMembers(reader, 3);
    return 0;
}
