#pragma once

#include "core/app/in_parallel.h"
#include "core/json/json.h"
#include "core/json/json_split.h"
#include "core/network/api_result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// Reads one JSON object into a record by the client's reading rules. Every
// getter yields the value or its default; the first value that breaks a rule
// is remembered (with where it was) and the getters go on yielding defaults,
// so a record is read in one expression and checked once:
//
//   JsonReader r(reply);
//   DashStat s{r.text("label", ""), r.text("value", "")};
//   return r.finish(std::move(s));      // Result<DashStat>: the value or a ReadError
//
// Readers made for nested objects and list items report into the reader they
// came from. A reader must not outlive the JSON it reads nor its parent.
//
// A long list kept as text (JsonSplit::defer) reads as the array it holds:
// list() makes its records straight from the text, anything else that
// reaches it opens it in full first. Such a document is JSON only when those
// texts are, which keptListsAreJson() tells once the reading is done.
class JsonReader {
public:
    // `value` should be an object; anything else reads as an empty object.
    explicit JsonReader(const Json& value);
    JsonReader(const JsonReader&) = delete;
    JsonReader& operator=(const JsonReader&) = delete;
    JsonReader(JsonReader&& other) noexcept;

    // Text with a default: the text form of any value; absent or null gives `def`.
    QString text(const char* key, const QString& def) const;
    // Text without a default: absent or null gives "null".
    QString text(const char* key) const;
    // Optional text: a JSON string, or absent/null (nullopt); another type fails.
    std::optional<QString> optText(const char* key) const;
    // Integer with a default: a number truncated toward zero; absent/null gives
    // `def`; another type fails.
    qint64 integer(const char* key, qint64 def) const;
    // Required integer: a number truncated toward zero; absent, null or another type fails.
    qint64 requiredInt(const char* key) const;
    // Whole number with a default, where a real will not do: a JSON integer;
    // absent/null gives `def`; a real (3.0 too) or another type fails.
    qint64 wholeNumber(const char* key, qint64 def) const;
    // Real with a default: a number; absent/null gives `def`; another type fails.
    double real(const char* key, double def) const;
    // Lenient reads, for lists shown as the server sent them; these never fail.
    // The text form of any value; absent or null gives nullopt.
    std::optional<QString> textForm(const char* key) const;
    // A JSON integer (held within the 64-bit range); anything else gives nullopt.
    std::optional<qint64> wholeOrNone(const char* key) const;
    // A number truncated toward zero (held within the 64-bit range); anything else gives `def`.
    qint64 numberOr(const char* key, qint64 def) const;
    // Boolean: true exactly when the value is the literal true.
    bool flag(const char* key) const;
    // List of texts: an array (items in text form), absent/null is empty; another type fails.
    QStringList texts(const char* key) const;
    // List of values: an array, its items as they are (objects or not);
    // absent/null is empty; another type fails.
    QList<Json> values(const char* key) const;
    // Whether the member is an array.
    bool isArray(const char* key) const;
    // List of records: an array of objects, each read by `read(JsonReader&)`;
    // absent/null is empty; another type, or an item that is not an object, fails.
    // A long list is read on several threads at once (the outcome and the
    // failure reported are the same), so `read` must only make values.
    template <class ReadItem>
    auto list(const char* key, ReadItem&& read) const -> QList<decltype(read(std::declval<JsonReader&>()))>;
    // Required object: a reader over it; anything else fails (and reads as empty).
    JsonReader object(const char* key) const;
    // Object that may be missing: a reader over it, or over an empty object when
    // the value is absent or not an object (never fails).
    JsonReader objectOrEmpty(const char* key) const;
    // Optional object: a reader over it, or over an empty object when absent
    // or null; another type fails.
    JsonReader optObject(const char* key) const;

    // The raw member, or nullptr when absent (null is returned as a null value).
    const Json* find(const char* key) const;
    // The object this reader reads (an empty object when it was given something
    // else); its long lists may be kept as text.
    const Json& json() const { return *obj_; }

    // Marks the reading as failed (used by record readers for their own rules).
    void fail(const char* key, const QString& what) const;

    bool ok() const { return !failure_->has_value(); }

    // Whether every long list this reader's object keeps as text is JSON (they
    // are checked where they were read, the rest here). When one is not, the
    // document was not JSON, and what was read from it stands for nothing.
    bool keptListsAreJson() const;
    const std::optional<ReadError>& failure() const { return *failure_; }

    // The value when every read succeeded, else the first ReadError.
    template <class T>
    Result<T> finish(T value) const {
        if (failure_->has_value()) return **failure_;
        return Result<T>(std::move(value));
    }

    // From this many items a list is read in stretches on several threads.
    static constexpr size_t listInStretchesFrom = 4096;

private:
    struct Apart {};
    JsonReader(const Json* obj, const JsonReader* parent, const char* key, int index);
    // Reads what `same` reads, from the same place, with a failure of its own.
    JsonReader(Apart, const JsonReader& same);
    template <class Item, class ReadItem>
    QList<Item> listInStretches(const char* key, const Json& arr, ReadItem& read) const;
    template <class Item, class ReadItem>
    std::optional<QList<Item>> listFromText(const char* key, const Json& kept, ReadItem& read) const;
    // Notes how a kept list read: whether its text was JSON.
    void noteKept(const Json* kept, bool json) const;
    // The member as it is held (a long list possibly as text).
    const Json* held(const char* key) const;
    QString where(const char* key) const;
    const Json* member(const char* key) const;
    const Json* arrayOrFail(const char* key) const;

    const Json* obj_;
    // Where the next member is looked for first: records are mostly read in
    // the order the server writes their members.
    mutable size_t nextMember_ = 0;
    const JsonReader* parent_ = nullptr;
    const char* key_ = nullptr;   // member of the parent this reader reads, or
    int index_ = -1;              // item of that member's array
    std::optional<ReadError> ownFailure_;
    std::optional<ReadError>* failure_;
    // Long lists kept as text that were read, opened for a caller that reads
    // them as values (an empty array when not JSON), or found not to be JSON.
    struct Kept {
        std::map<const Json*, Json> opened;
        std::map<const Json*, bool> json;
    };
    mutable std::unique_ptr<Kept> kept_;
};

// Reads a whole reply into a record with `read(JsonReader&)`.
template <class ReadRecord>
auto readRecord(const Json& reply, ReadRecord&& read) -> Result<decltype(read(std::declval<JsonReader&>()))> {
    JsonReader r(reply);
    auto value = read(r);
    return r.finish(std::move(value));
}

template <class ReadItem>
auto JsonReader::list(const char* key, ReadItem&& read) const -> QList<decltype(read(std::declval<JsonReader&>()))> {
    using Item = decltype(read(std::declval<JsonReader&>()));
    QList<Item> out;
    // An item that fails is told by the reading below, with its place.
    if (const Json* kept = held(key); kept && isDeferredArray(*kept) && ok())
        if (std::optional<QList<Item>> items = listFromText<Item>(key, *kept, read)) return std::move(*items);
    const Json* arr = arrayOrFail(key);
    if (!arr) return out;
    if (arr->size() >= listInStretchesFrom && ok())
        return listInStretches<decltype(read(std::declval<JsonReader&>()))>(key, *arr, read);
    out.reserve(static_cast<qsizetype>(arr->size()));
    int i = 0;
    for (const Json& item : *arr) {
        JsonReader child(&item, this, key, i);
        if (!item.is_object()) {
            fail(key, QStringLiteral("item %1 is not an object").arg(i));
            return {};
        }
        out.push_back(read(child));
        if (!ok()) return {};
        ++i;
    }
    return out;
}

template <class Item, class ReadItem>
std::optional<QList<Item>> JsonReader::listFromText(const char* key, const Json& kept, ReadItem& read) const {
    std::vector<QList<Item>> parts(deferredStretches(kept));
    const DeferredRead outcome = eachDeferred(kept, [&](size_t s, const Json& item) {
        if (!item.is_object()) return false;
        QList<Item>& part = parts[s];
        const JsonReader scope(Apart{}, *this);
        JsonReader child(&item, &scope, key, static_cast<int>(part.size()));
        part.push_back(read(child));
        return scope.ok();
    });
    if (outcome == DeferredRead::NotJson) {
        noteKept(&kept, false);
        return QList<Item>();
    }
    // A failing item is told by the plain reading, with its place.
    if (outcome == DeferredRead::Stopped) return std::nullopt;
    noteKept(&kept, true);
    std::vector<size_t> first(parts.size() + 1, 0);
    for (size_t s = 0; s < parts.size(); ++s) first[s + 1] = first[s] + static_cast<size_t>(parts[s].size());
    if constexpr (std::is_default_constructible_v<Item> && std::is_move_assignable_v<Item>) {
        QList<Item> out(static_cast<qsizetype>(first.back()));
        Item* const at = out.data();
        inParallel(parts.size(), [&](size_t s) {
            std::move(parts[s].begin(), parts[s].end(), at + first[s]);
            parts[s] = QList<Item>();
            return true;
        });
        return out;
    } else {
        QList<Item> out;
        out.reserve(static_cast<qsizetype>(first.back()));
        for (QList<Item>& part : parts) out.append(std::move(part));
        return out;
    }
}

template <class Item, class ReadItem>
QList<Item> JsonReader::listInStretches(const char* key, const Json& arr, ReadItem& read) const {
    const std::vector<std::pair<size_t, size_t>> stretches = stretchesOf(arr.size(), 1024);
    std::vector<std::optional<ReadError>> failures(stretches.size());
    // Each stretch stops at its first failure; the earliest stretch's is the list's.
    const auto readStretch = [&](size_t s, auto&& put) {
        const JsonReader scope(Apart{}, *this);
        for (size_t i = stretches[s].first; i < stretches[s].second; ++i) {
            const Json& item = arr[i];
            JsonReader child(&item, &scope, key, static_cast<int>(i));
            if (!item.is_object()) {
                scope.fail(key, QStringLiteral("item %1 is not an object").arg(i));
                break;
            }
            put(i, read(child));
            if (!scope.ok()) break;
        }
        failures[s] = scope.failure();
        return true;
    };
    const auto failed = [&] {
        for (const std::optional<ReadError>& failure : failures) {
            if (failure) {
                *failure_ = *failure;
                return true;
            }
        }
        return false;
    };
    if constexpr (std::is_default_constructible_v<Item> && std::is_move_assignable_v<Item>) {
        // Each item goes straight to its place: joining stretches read apart
        // would move every item once more, on one thread.
        QList<Item> out(static_cast<qsizetype>(arr.size()));
        Item* const at = out.data();
        inParallel(stretches.size(), [&](size_t s) {
            return readStretch(s, [at](size_t i, Item&& value) { at[i] = std::move(value); });
        });
        if (failed()) return {};
        return out;
    } else {
        std::vector<QList<Item>> parts(stretches.size());
        inParallel(stretches.size(), [&](size_t s) {
            QList<Item>& part = parts[s];
            part.reserve(static_cast<qsizetype>(stretches[s].second - stretches[s].first));
            return readStretch(s, [&part](size_t, Item&& value) { part.push_back(std::move(value)); });
        });
        if (failed()) return {};
        QList<Item> out;
        out.reserve(static_cast<qsizetype>(arr.size()));
        for (QList<Item>& part : parts) out.append(std::move(part));
        return out;
    }
}
