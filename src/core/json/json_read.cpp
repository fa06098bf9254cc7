/*
 * Gives typed, defaulting reads over one JSON object and keeps only the first rule break, with the
 * path to it. Most getters look a member up through member(), which goes through find() to held(),
 * then convert it or call fail() and return a fallback. Child readers share the failure slot of
 * the reader they came from, so one check at the top covers a whole nested read. Lists still held
 * as text are opened on demand in find() and remembered by address. Const getters still update the
 * lookup position and that cache without a lock, so one reader belongs to one thread at a time.
 */
#include "core/json/json_read.h"

#include <cmath>
#include <limits>
#include <string_view>

namespace {

// One static empty object stands in for anything that is not an object, so obj_ is never null and
// the get_ref calls on it cannot meet another type.
const Json& emptyObject() {
    static const Json empty = Json::object();
    return empty;
}

QString typeName(const Json& v) {
    switch (v.type()) {
    case Json::value_t::string: return QStringLiteral("a string");
    case Json::value_t::boolean: return QStringLiteral("a boolean");
    case Json::value_t::array: return QStringLiteral("an array");
    case Json::value_t::object: return QStringLiteral("an object");
    case Json::value_t::null: return QStringLiteral("null");
    default: return QStringLiteral("a number");
    }
}

// A JSON number truncated toward zero, held within the 64-bit range.
qint64 truncated(const Json& v) {
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        const std::uint64_t u = v.get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())
                   ? std::numeric_limits<qint64>::max()
                   : static_cast<qint64>(u);
    }
    const double d = std::trunc(v.get<double>());
    // The literal is 2^63 as a double. Casting a double outside the 64-bit range is undefined, so
    // both ends are held first: 1e19 gives the maximum. The negated comparison also catches NaN,
    // which ends up as the minimum.
    if (!(d > -9.2233720368547758e18)) return std::numeric_limits<qint64>::min();
    if (!(d < 9.2233720368547758e18)) return std::numeric_limits<qint64>::max();
    return static_cast<qint64>(d);
}

}  // namespace

JsonReader::JsonReader(const Json& value)
    : obj_(value.is_object() ? &value : &emptyObject()), failure_(&ownFailure_) {}

// Takes the parent's failure slot rather than its own, so a break at any depth shows in the
// parent's ok(). An index of -1 means the reader is not over an array item.
JsonReader::JsonReader(const Json* obj, const JsonReader* parent, const char* key, int index)
    : obj_(obj && obj->is_object() ? obj : &emptyObject()),
      parent_(parent), key_(key), index_(index), failure_(parent->failure_) {}

// The separate failure slot lets stretches of one list be read on several threads without writing
// to the same optional. Parent, key and index are copied, so paths come out as they would from
// `same`.
JsonReader::JsonReader(Apart, const JsonReader& same)
    : obj_(same.obj_), parent_(same.parent_), key_(same.key_), index_(same.index_), failure_(&ownFailure_) {}

// A reader using its own slot must point at the new object's slot after the move, while a child
// keeps pointing at its ancestor's. Children hold the address of their parent, so move a reader
// before making any from it.
JsonReader::JsonReader(JsonReader&& other) noexcept
    : obj_(other.obj_), parent_(other.parent_), key_(other.key_), index_(other.index_),
      ownFailure_(std::move(other.ownFailure_)),
      failure_(other.failure_ == &other.ownFailure_ ? &ownFailure_ : other.failure_),
      kept_(std::move(other.kept_)) {}

const Json* JsonReader::find(const char* key) const {
    const Json* v = held(key);
    if (!v || !isDeferredArray(*v)) return v;
    if (!kept_) kept_ = std::make_unique<Kept>();
    auto it = kept_->opened.find(v);
    if (it == kept_->opened.end()) {
        // Text that is not JSON becomes an empty array without a fail(); only the noted verdict
        // tells it apart from a truly empty list. Map nodes stay put, so pointers returned earlier
        // survive later insertions.
        std::optional<Json> items = openDeferred(*v);
        noteKept(v, items.has_value());
        it = kept_->opened.emplace(v, items ? std::move(*items) : Json::array()).first;
    }
    return &it->second;
}

void JsonReader::noteKept(const Json* kept, bool json) const {
    if (!kept_) kept_ = std::make_unique<Kept>();
    kept_->json[kept] = json;
}

// Looks only at this object's direct members. A list already read is answered from its noted
// verdict; the others are parsed here once and noted too.
bool JsonReader::keptListsAreJson() const {
    for (const auto& [key, value] : obj_->get_ref<const Json::object_t&>()) {
        if (!isDeferredArray(value)) continue;
        if (kept_) {
            if (auto it = kept_->json.find(&value); it != kept_->json.end()) {
                if (!it->second) return false;
                continue;
            }
        }
        const bool json = deferredIsJson(value);
        noteKept(&value, json);
        if (!json) return false;
    }
    return true;
}

bool JsonReader::isArray(const char* key) const {
    // A list kept as text is held as an array too.
    const Json* v = held(key);
    return v && v->is_array();
}

const Json* JsonReader::held(const char* key) const {
    // Keys are unique within an object, so the first match from anywhere is the match.
    const Json::object_t& members = obj_->get_ref<const Json::object_t&>();
    const size_t count = members.size();
    const std::string_view wanted(key);
    // The search starts after the last match and wraps round. With members a, b, c and a last
    // match on a, asking for b hits at once; asking for a next compares c, then a. An absent key
    // costs a full round and leaves the position alone.
    size_t at = nextMember_ < count ? nextMember_ : 0;
    for (size_t seen = 0; seen < count; ++seen) {
        const auto& member = *(members.begin() + static_cast<std::ptrdiff_t>(at));
        if (member.first == wanted) {
            nextMember_ = at + 1;
            return &member.second;
        }
        if (++at == count) at = 0;
    }
    return nullptr;
}

// Folds JSON null into absent, so callers that must tell the two apart use find() instead.
const Json* JsonReader::member(const char* key) const {
    const Json* v = find(key);
    return v && !v->is_null() ? v : nullptr;
}

// Builds the path from the outermost reader inwards: key "id" in item 3 of "rows" gives
// "rows[3].id". A null key names the object itself, which is an empty path at the top.
QString JsonReader::where(const char* key) const {
    QString path;
    if (parent_) {
        path = parent_->where(key_);
        if (index_ >= 0) path += QStringLiteral("[%1]").arg(index_);
    }
    if (key) {
        if (!path.isEmpty()) path += QLatin1Char('.');
        path += QLatin1String(key);
    }
    return path;
}

void JsonReader::fail(const char* key, const QString& what) const {
    if (failure_->has_value()) return;
    const QString at = where(key);
    *failure_ = ReadError{at.isEmpty() ? what : at + QStringLiteral(": ") + what};
}

QString JsonReader::text(const char* key, const QString& def) const {
    const Json* v = member(key);
    return v ? textOf(*v) : def;
}

QString JsonReader::text(const char* key) const { return text(key, QStringLiteral("null")); }

std::optional<QString> JsonReader::optText(const char* key) const {
    const Json* v = member(key);
    if (!v) return std::nullopt;
    if (!v->is_string()) {
        fail(key, QStringLiteral("expected a string, got %1").arg(typeName(*v)));
        return std::nullopt;
    }
    return qstr(v->get_ref<const std::string&>());
}

qint64 JsonReader::integer(const char* key, qint64 def) const {
    const Json* v = member(key);
    if (!v) return def;
    if (!v->is_number()) {
        fail(key, QStringLiteral("expected a number, got %1").arg(typeName(*v)));
        return def;
    }
    return truncated(*v);
}

qint64 JsonReader::requiredInt(const char* key) const {
    const Json* v = member(key);
    if (!v || !v->is_number()) {
        fail(key, v ? QStringLiteral("expected a number, got %1").arg(typeName(*v))
                    : QStringLiteral("required number is missing"));
        return 0;
    }
    return truncated(*v);
}

qint64 JsonReader::wholeNumber(const char* key, qint64 def) const {
    const Json* v = member(key);
    if (!v) return def;
    if (!v->is_number_integer()) {
        // typeName() calls every number "a number", so a real such as 3.0 is named separately to
        // keep the message meaningful.
        fail(key, QStringLiteral("expected a whole number, got %1")
                      .arg(v->is_number_float() ? QStringLiteral("a real number") : typeName(*v)));
        return def;
    }
    return truncated(*v);
}

std::optional<QString> JsonReader::textForm(const char* key) const {
    const Json* v = member(key);
    if (!v) return std::nullopt;
    return textOf(*v);
}

std::optional<qint64> JsonReader::wholeOrNone(const char* key) const {
    const Json* v = member(key);
    if (!v || !v->is_number_integer()) return std::nullopt;
    return truncated(*v);
}

qint64 JsonReader::numberOr(const char* key, qint64 def) const {
    const Json* v = member(key);
    return v && v->is_number() ? truncated(*v) : def;
}

double JsonReader::real(const char* key, double def) const {
    const Json* v = member(key);
    if (!v) return def;
    if (!v->is_number()) {
        fail(key, QStringLiteral("expected a number, got %1").arg(typeName(*v)));
        return def;
    }
    return v->get<double>();
}

bool JsonReader::flag(const char* key) const {
    const Json* v = find(key);
    return v && v->is_boolean() && v->get<bool>();
}

const Json* JsonReader::arrayOrFail(const char* key) const {
    // Going through member() means a list kept as text arrives here already opened as an array.
    const Json* v = member(key);
    if (!v) return nullptr;
    if (!v->is_array()) {
        fail(key, QStringLiteral("expected a list, got %1").arg(typeName(*v)));
        return nullptr;
    }
    return v;
}

QStringList JsonReader::texts(const char* key) const {
    QStringList out;
    if (const Json* arr = arrayOrFail(key)) {
        out.reserve(static_cast<qsizetype>(arr->size()));
        for (const Json& item : *arr) out.push_back(textOf(item));
    }
    return out;
}

QList<Json> JsonReader::values(const char* key) const {
    QList<Json> out;
    if (const Json* arr = arrayOrFail(key)) {
        out.reserve(static_cast<qsizetype>(arr->size()));
        for (const Json& item : *arr) out.push_back(item);
    }
    return out;
}

JsonReader JsonReader::object(const char* key) const {
    // Uses find(), so an explicit null is reported as "got null" and not as missing.
    const Json* v = find(key);
    if (!v || !v->is_object()) {
        fail(key, v ? QStringLiteral("expected an object, got %1").arg(typeName(*v))
                    : QStringLiteral("required object is missing"));
        return JsonReader(nullptr, this, key, -1);
    }
    return JsonReader(v, this, key, -1);
}

JsonReader JsonReader::objectOrEmpty(const char* key) const {
    const Json* v = find(key);
    return JsonReader(v && v->is_object() ? v : nullptr, this, key, -1);
}

JsonReader JsonReader::optObject(const char* key) const {
    const Json* v = member(key);
    if (v && !v->is_object()) {
        fail(key, QStringLiteral("expected an object, got %1").arg(typeName(*v)));
        v = nullptr;
    }
    return JsonReader(v, this, key, -1);
}
