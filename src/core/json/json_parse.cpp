// The client's JSON reader: the same values nlohmann's parser yields (keys in
// order, non-negative integers unsigned, a repeated key keeps its first place
// and its last value), built directly, which makes large replies about twice
// as fast to read. Nesting deeper than kMaxDepth counts as invalid, so that a
// hostile reply cannot exhaust the stack of the code that walks it. A long
// array (the document, or a member of its object) is cut between its items
// while stretches already cut are read on other threads; what they read is
// kept only when every stretch read as items, else the array is read again
// in one go, so the outcome never depends on the cutting. Deferred, a long
// member array is only cut and kept as its text: its items are made, and
// checked, where they are read (json_split.h).

#include "core/json/json.h"

#include "core/app/in_parallel.h"
#include "core/json/json_split.h"

#include <QByteArray>
#include <QThreadPool>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <atomic>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr int kMaxDepth = 512;

// The bytes of a 64-byte block that are quotes, backslashes, commas,
// opening brackets and closing brackets, one bit each.
struct BlockMasks {
    std::uint64_t quote = 0, backslash = 0, comma = 0, open = 0, close = 0;
};

BlockMasks masksOf(const char* p) {
    BlockMasks m;
#if defined(__SSE2__)
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        // '[' and '{' differ by 0x20 only, as do ']' and '}'.
        const __m128i folded = _mm_or_si128(v, _mm_set1_epi8(0x20));
        const auto bits = [&](__m128i eq) { return std::uint64_t(std::uint16_t(_mm_movemask_epi8(eq))) << (16 * i); };
        m.quote |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
        m.backslash |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
        m.comma |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(',')));
        m.open |= bits(_mm_cmpeq_epi8(folded, _mm_set1_epi8('{')));
        m.close |= bits(_mm_cmpeq_epi8(folded, _mm_set1_epi8('}')));
    }
#else
    for (int i = 0; i < 64; ++i) {
        const char c = p[i];
        const std::uint64_t bit = std::uint64_t(1) << i;
        if (c == '"') m.quote |= bit;
        else if (c == '\\') m.backslash |= bit;
        else if (c == ',') m.comma |= bit;
        else if (c == '[' || c == '{') m.open |= bit;
        else if (c == ']' || c == '}') m.close |= bit;
    }
#endif
    return m;
}

// Each bit from its own up to the next: set where an odd number of bits lie at or before it.
std::uint64_t runningParity(std::uint64_t x) {
    for (int shift = 1; shift < 64; shift *= 2) x ^= x << shift;
    return x;
}

// Walks an array from its '[' to each cut (a comma of the array's own level
// `step` or more bytes after the last cut), then to the bracket that closes
// it. Strings are stepped over with their escapes; brackets of both kinds
// count alike, so the stretches are only a proposal the reader checks. The
// walk goes 64 bytes at a time: a long reply is cut at the pace of memory,
// and the threads that read it wait less for their stretches.
class ArrayCutter {
public:
    enum class Stop { Cut, Close, End };
    ArrayCutter(const char* begin, const char* end, std::ptrdiff_t step)
        : p_(begin), end_(end), last_(begin), step_(step) {}

    Stop next() {
        while (end_ - p_ >= 64) {
            const BlockMasks m = masksOf(p_);
            // Which bytes a backslash escapes (one that is itself escaped escapes nothing).
            std::uint64_t escaped = escapeNext_ ? 1 : 0;
            bool escapesNext = false;
            for (std::uint64_t b = m.backslash & ~escaped; b; b &= ~escaped) {
                const int i = std::countr_zero(b);
                b &= b - 1;
                if (i == 63) escapesNext = true;
                else escaped |= std::uint64_t(2) << i;
            }
            // Bytes within strings: from an opening quote up to its closing one.
            const std::uint64_t inside = runningParity(m.quote & ~escaped) ^ (inString_ ? ~std::uint64_t(0) : 0);
            const std::uint64_t open = m.open & ~inside, close = m.close & ~inside, comma = m.comma & ~inside;
            const bool mayCut = (p_ + 63) - last_ >= step_ && comma;
            if (!mayCut && depth_ > size_t(std::popcount(close))) {
                depth_ += size_t(std::popcount(open));
                depth_ -= size_t(std::popcount(close));
                p_ += 64;
                inString_ = inside >> 63;
                escapeNext_ = escapesNext;
                continue;
            }
            for (std::uint64_t all = open | close | comma; all; all &= all - 1) {
                const int i = std::countr_zero(all);
                const std::uint64_t bit = std::uint64_t(1) << i;
                const char* at = p_ + i;
                if (open & bit) {
                    ++depth_;
                } else if (close & bit) {
                    if (depth_ == 0 || --depth_ == 0) {
                        at_ = p_ = at;
                        return Stop::Close;
                    }
                } else if (depth_ == 1 && at - last_ >= step_) {
                    // Outside a string and after no backslash: the walk goes on from the next byte afresh.
                    at_ = last_ = at;
                    p_ = at + 1;
                    inString_ = false;
                    escapeNext_ = false;
                    return Stop::Cut;
                }
            }
            p_ += 64;
            inString_ = inside >> 63;
            escapeNext_ = escapesNext;
        }
        return tail();
    }
    // The comma of the last cut, or the closing bracket.
    const char* at() const { return at_; }

private:
    // The last bytes, fewer than a block, one by one.
    Stop tail() {
        // The bytes that matter outside strings (1) and inside them (2).
        static const auto kinds = [] {
            std::array<unsigned char, 256> k{};
            for (unsigned char c : {'[', ']', '{', '}', ',', '"'}) k[c] |= 1;
            for (unsigned char c : {'"', '\\'}) k[c] |= 2;
            return k;
        }();
        const auto kind = [](const char* p) { return kinds[static_cast<unsigned char>(*p)]; };
        const auto skipString = [&]() {  // from within a string to its closing quote
            if (escapeNext_) {
                escapeNext_ = false;
                if (++p_ > end_) return false;
            }
            for (;; ++p_) {
                while (p_ < end_ && !(kind(p_) & 2)) ++p_;
                if (p_ >= end_) return false;
                if (*p_ == '"') return true;
                if (++p_ >= end_) return false;  // the escaped character, whatever it is
            }
        };
        if (inString_) {
            inString_ = false;
            if (!skipString()) return Stop::End;
            ++p_;
        }
        escapeNext_ = false;
        for (;; ++p_) {
            while (p_ < end_ && !(kind(p_) & 1)) ++p_;
            if (p_ >= end_) return Stop::End;
            switch (*p_) {
            case '"':
                ++p_;
                if (!skipString()) return Stop::End;
                break;
            case '[':
            case '{': ++depth_; break;
            case ']':
            case '}':
                if (depth_ == 0 || --depth_ == 0) {
                    at_ = p_;
                    return Stop::Close;
                }
                break;
            default:  // ','
                if (depth_ == 1 && p_ - last_ >= step_) {
                    at_ = last_ = p_++;
                    return Stop::Cut;
                }
                break;
            }
        }
    }

    const char* p_;
    const char* end_;
    const char* last_;
    const char* at_ = nullptr;
    std::ptrdiff_t step_;
    size_t depth_ = 0;
    bool inString_ = false;    // p_ is within a string
    bool escapeNext_ = false;  // the byte at p_ is escaped
};

// The stretches of one array as they are cut, read by whichever thread is
// free; each is read as the items between two cuts.
class Stretches {
public:
    // `keepText`: each stretch is copied as it is, not read (JsonSplit::defer).
    Stretches(int depth, bool keepText) : depth_(depth), keepText_(keepText) {}
    void add(const char* begin, const char* end);
    // No more stretches; `complete`: the array closed (else it fails).
    void close(bool complete);
    // Reads stretches until none is left (a thread that comes late reads nothing).
    void read();
    // Once every stretch is read: whether all were items.
    bool wait();
    void moveInto(Json::array_t& items);
    // The copied stretches as a list kept as text (see Deferred).
    Json keptAsText();

private:
    struct Stretch {
        const char* begin;
        const char* end;
        Json::array_t items;
        Json::binary_t::container_type text;
    };
    const int depth_;
    const bool keepText_;
    std::mutex mutex_;
    std::condition_variable more_;
    std::deque<Stretch> all_;  // references stay valid as stretches are added
    size_t taken_ = 0;
    size_t done_ = 0;
    bool closed_ = false;
    std::atomic<bool> ok_{true};
};

class Parser {
public:
    Parser(const char* begin, const char* end, const JsonSplit* split = nullptr)
        : p_(begin), end_(end), split_(split) {}

    bool document(Json& out) {
        if (end_ - p_ >= 3 && std::string_view(p_, 3) == "\xEF\xBB\xBF") p_ += 3;
        skipSpace();
        inObject_ = p_ < end_ && *p_ == '{';
        if (!value(out, 0)) return false;
        skipSpace();
        return p_ == end_;
    }

    // Items separated by commas up to the end: a stretch of an array between two cuts.
    bool items(Json::array_t& out, int depth) {
        return separated([&] {
            out.emplace_back();
            return value(out.back(), depth);
        });
    }

    // The same, each handed to `item` in one value that the next item reuses:
    // a stretch read without keeping it.
    template <class Item>
    bool eachItem(int depth, Item&& item) {
        Json one;
        return separated([&] { return reuse(one, depth) && item(std::as_const(one)); });
    }

private:
    using Members = std::vector<std::pair<std::string, Json>>;

    // `readOne()` for each of the items separated by commas up to the end.
    template <class ReadOne>
    bool separated(ReadOne&& readOne) {
        for (;;) {
            skipSpace();
            if (!readOne()) return false;
            skipSpace();
            if (p_ == end_) return true;
            if (*p_ != ',') return false;
            ++p_;
        }
    }

    // A repeated key's last value replaces the earlier one; a long list kept
    // as text is checked first, as the document is JSON only if it is.
    static bool replace(Json& earlier, Json&& later);

    // value() into what `out` holds already: a string keeps its buffer, an
    // object whose keys come in the same order keeps its members, so items
    // of one shape are read without allocating. Anything else is read anew.
    bool reuse(Json& out, int depth) {
        if (p_ >= end_) return false;
        if (*p_ == '"' && out.is_string()) {
            std::string& text = out.get_ref<std::string&>();
            text.clear();
            return string(text);
        }
        if (*p_ != '{' || !out.is_object() || out.empty() || depth >= kMaxDepth) return value(out, depth);
        const char* start = p_;
        auto& members = out.get_ref<Json::object_t&>();
        auto at = members.begin();
        ++p_;
        for (;;) {
            skipSpace();
            if (p_ >= end_ || *p_ != '"' || at == members.end()) break;
            if (!plainKey(at->first)) {
                key_.clear();
                if (!string(key_)) return false;
                if (at->first != key_) break;
            }
            skipSpace();
            if (p_ >= end_ || *p_ != ':') break;
            ++p_;
            skipSpace();
            if (!reuse(at->second, depth + 1)) return false;
            ++at;
            const After next = after('}');
            if (next == After::More) continue;
            if (next == After::Close && at == members.end()) return true;
            break;
        }
        // Another shape (or not valid): read as a new object, which also tells a fault.
        p_ = start;
        return object(out, depth);
    }

    // What follows a member or an item: a comma (more follow), the closing
    // bracket, or anything else (a fault); a comma or the bracket is stepped over.
    enum class After { More, Close, Fault };
    After after(char close) {
        skipSpace();
        if (p_ < end_ && (*p_ == ',' || *p_ == close)) return *p_++ == ',' ? After::More : After::Close;
        return After::Fault;
    }

    void skipSpace() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool literal(std::string_view word) {
        if (static_cast<size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
        p_ += word.size();
        return true;
    }

    bool value(Json& out, int depth) {
        if (p_ >= end_) return false;
        switch (*p_) {
        case '{': return object(out, depth);
        case '[': return array(out, depth);
        case '"': {
            std::string s;
            if (!string(s)) return false;
            out = std::move(s);
            return true;
        }
        case 't':
            if (!literal("true")) return false;
            out = true;
            return true;
        case 'f':
            if (!literal("false")) return false;
            out = false;
            return true;
        case 'n':
            if (!literal("null")) return false;
            out = nullptr;
            return true;
        default: return number(out);
        }
    }

    bool object(Json& out, int depth) {
        if (depth >= kMaxDepth) return false;
        ++p_;
        // One reusable buffer per depth; a deque keeps references valid while deeper levels are added.
        if (static_cast<int>(scratch_.size()) <= depth) scratch_.resize(depth + 1);
        Members& members = scratch_[depth];
        members.clear();
        skipSpace();
        if (p_ < end_ && *p_ == '}') {
            ++p_;
            out = Json::object();
            return true;
        }
        for (;;) {
            skipSpace();
            if (p_ >= end_ || *p_ != '"') return false;
            members.emplace_back();
            if (!string(members.back().first)) return false;
            skipSpace();
            if (p_ >= end_ || *p_ != ':') return false;
            ++p_;
            skipSpace();
            if (!value(members.back().second, depth + 1)) return false;
            const After next = after('}');
            if (next == After::More) continue;
            if (next == After::Fault) return false;
            break;
        }
        out = Json::object();
        auto& obj = out.get_ref<Json::object_t&>();
        obj.reserve(members.size());
        if (members.size() <= 16) {
            for (auto& member : members) {
                auto same = std::find_if(obj.begin(), obj.end(), [&](const auto& e) { return e.first == member.first; });
                if (same == obj.end()) obj.emplace_back(std::move(member.first), std::move(member.second));
                else if (!replace(same->second, std::move(member.second))) return false;
            }
        } else {
            std::unordered_map<std::string_view, size_t> index;
            index.reserve(members.size());
            for (auto& [key, v] : members) {
                if (auto it = index.find(key); it != index.end()) {
                    if (!replace((obj.begin() + static_cast<std::ptrdiff_t>(it->second))->second, std::move(v)))
                        return false;
                } else {
                    obj.emplace_back(std::move(key), std::move(v));
                    index.emplace(obj.back().first, obj.size() - 1);  // obj does not reallocate: reserved
                }
            }
        }
        members.clear();
        return true;
    }

    bool array(Json& out, int depth) {
        if (depth >= kMaxDepth) return false;
        // The document, or a member of the document: where a reply's long lists are.
        const bool outer = depth == 0 || (depth == 1 && inObject_);
        if (split_ && outer && end_ - p_ >= split_->from && arrayInStretches(out, depth)) return true;
        ++p_;
        out = Json::array();
        auto& items = out.get_ref<Json::array_t&>();
        skipSpace();
        if (p_ < end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        for (;;) {
            skipSpace();
            items.emplace_back();
            if (!value(items.back(), depth + 1)) return false;
            const After next = after(']');
            if (next == After::More) continue;
            return next == After::Close;
        }
    }

    // A long array read in stretches on several threads, cut while they are
    // read; false (nothing read) when it is short or not valid, which the
    // plain reading then tells.
    bool arrayInStretches(Json& out, int depth) {
        const bool keepText = split_->defer && depth == 1 && inObject_;
        const int threads = split_->threads > 0 ? split_->threads : parallelThreads();
        if (threads < 2 && !keepText) return false;
        ArrayCutter cutter(p_, end_, split_->step);
        ArrayCutter::Stop stop = cutter.next();
        if (stop != ArrayCutter::Stop::Cut) return false;
        auto stretches = std::make_shared<Stretches>(depth + 1, keepText);
        stretches->add(p_ + 1, cutter.at());
        for (int i = 1; i < threads; ++i) QThreadPool::globalInstance()->start([stretches] { stretches->read(); });
        const char* from = cutter.at() + 1;
        while ((stop = cutter.next()) == ArrayCutter::Stop::Cut) {
            stretches->add(from, cutter.at());
            from = cutter.at() + 1;
        }
        const bool closed = stop == ArrayCutter::Stop::Close && *cutter.at() == ']';
        if (closed) stretches->add(from, cutter.at());
        stretches->close(closed);
        stretches->read();
        if (!stretches->wait()) return false;
        if (keepText) {
            out = stretches->keptAsText();
        } else {
            out = Json::array();
            stretches->moveInto(out.get_ref<Json::array_t&>());
        }
        p_ = cutter.at() + 1;
        return true;
    }

    static void appendUtf8(std::string& out, char32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool hex4(char32_t& out) {
        if (end_ - p_ < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p_++;
            out <<= 4;
            if (c >= '0' && c <= '9') out |= static_cast<char32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') out |= static_cast<char32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') out |= static_cast<char32_t>(c - 'A' + 10);
            else return false;
        }
        return true;
    }

    bool escape(std::string& out) {
        if (p_ >= end_) return false;
        const char c = *p_++;
        switch (c) {
        case '"': out += '"'; return true;
        case '\\': out += '\\'; return true;
        case '/': out += '/'; return true;
        case 'b': out += '\b'; return true;
        case 'f': out += '\f'; return true;
        case 'n': out += '\n'; return true;
        case 'r': out += '\r'; return true;
        case 't': out += '\t'; return true;
        case 'u': {
            char32_t cp;
            if (!hex4(cp)) return false;
            if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low surrogate alone
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                char32_t low;
                if (!literal("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            appendUtf8(out, cp);
            return true;
        }
        default: return false;
        }
    }

    // Steps over one well-formed UTF-8 sequence of two or more bytes.
    bool utf8Sequence() {
        const auto byte = [&](int i) { return static_cast<unsigned char>(p_[i]); };
        const auto cont = [&](int i, unsigned lo = 0x80, unsigned hi = 0xBF) {
            return p_ + i < end_ && byte(i) >= lo && byte(i) <= hi;
        };
        const unsigned char c = byte(0);
        int length = 0;
        if (c >= 0xC2 && c <= 0xDF) length = cont(1) ? 2 : 0;
        else if (c == 0xE0) length = cont(1, 0xA0) && cont(2) ? 3 : 0;
        else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) length = cont(1) && cont(2) ? 3 : 0;
        else if (c == 0xED) length = cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
        else if (c == 0xF0) length = cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
        else if (c >= 0xF1 && c <= 0xF3) length = cont(1) && cont(2) && cont(3) ? 4 : 0;
        else if (c == 0xF4) length = cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
        p_ += length;
        return length > 0;
    }

    // Steps over plain ASCII: no quote, backslash, control byte or byte of a
    // longer sequence; 16 bytes at a time where it can.
    void skipPlain() {
#if defined(__SSE2__)
        while (end_ - p_ >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_));
            // Signed, bytes from 0x80 on are below 0x20 too.
            const __m128i special = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))),
                _mm_cmplt_epi8(v, _mm_set1_epi8(0x20)));
            if (const unsigned mask = unsigned(_mm_movemask_epi8(special))) {
                p_ += std::countr_zero(mask);
                return;
            }
            p_ += 16;
        }
#endif
        while (p_ < end_) {
            const unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) return;
            ++p_;
        }
    }

    // Steps over the string at p_ when it is `key` written plainly (no escape,
    // so its bytes are those of the key, which is valid text).
    bool plainKey(const std::string& key) {
        const size_t n = key.size();
        if (static_cast<size_t>(end_ - p_) < n + 2 || p_[n + 1] != '"' || std::memcmp(p_ + 1, key.data(), n) != 0)
            return false;
        for (const char c : key)
            if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
        p_ += n + 2;
        return true;
    }

    bool string(std::string& out) {
        ++p_;
        const char* run = p_;
        for (;;) {
            skipPlain();
            if (p_ >= end_) return false;
            const unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                out.append(run, p_);
                ++p_;
                return true;
            }
            if (c == '\\') {
                out.append(run, p_);
                ++p_;
                if (!escape(out)) return false;
                run = p_;
            } else if (c < 0x20) {
                return false;
            } else if (!utf8Sequence()) {
                return false;
            }
        }
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    bool number(Json& out) {
        const char* start = p_;
        bool negative = false;
        if (p_ < end_ && *p_ == '-') {
            negative = true;
            ++p_;
        }
        if (p_ >= end_ || !digit(*p_)) return false;
        if (*p_ == '0') ++p_;
        else while (p_ < end_ && digit(*p_)) ++p_;
        bool integral = true;
        if (p_ < end_ && *p_ == '.') {
            integral = false;
            ++p_;
            if (p_ >= end_ || !digit(*p_)) return false;
            while (p_ < end_ && digit(*p_)) ++p_;
        }
        bool negativeExponent = false;
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            integral = false;
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) negativeExponent = *p_++ == '-';
            if (p_ >= end_ || !digit(*p_)) return false;
            while (p_ < end_ && digit(*p_)) ++p_;
        }
        if (integral) {
            if (negative) {
                std::int64_t v;
                if (std::from_chars(start, p_, v).ec == std::errc()) {
                    out = v;
                    return true;
                }
            } else {
                std::uint64_t v;
                if (std::from_chars(start, p_, v).ec == std::errc()) {
                    out = v;
                    return true;
                }
            }
            // Too large for 64 bits: a real, as nlohmann reads it.
        }
        double d = 0;
        const auto r = std::from_chars(start, p_, d);
        if (r.ec == std::errc::result_out_of_range) {
            if (!negativeExponent) return false;  // overflow is invalid; underflow reads as zero
            d = negative ? -0.0 : 0.0;
        } else if (r.ec != std::errc() || r.ptr != p_) {
            return false;
        }
        out = d;
        return true;
    }

    const char* p_;
    const char* end_;
    const JsonSplit* split_;
    bool inObject_ = false;
    std::deque<Members> scratch_;
    std::string key_;
};

// A list kept as text is an array whose first item is a binary value of our
// own subtype (no JSON text yields one) giving the depth of its items, and
// whose other items are its stretches' texts, each a binary value. Only this
// file writes or reads it; anything else reaches it through JsonReader.
namespace Deferred {

constexpr std::uint64_t subtype = 0x5156;  // "QV"

const Json::array_t* of(const Json& v) {
    if (!v.is_array()) return nullptr;
    const Json::array_t& items = v.get_ref<const Json::array_t&>();
    if (items.empty() || !items.front().is_binary()) return nullptr;
    const Json::binary_t& head = items.front().get_binary();
    return head.has_subtype() && head.subtype() == subtype && head.size() == sizeof(std::uint64_t) ? &items : nullptr;
}

int depth(const Json::array_t& kept) {
    std::uint64_t d;
    std::memcpy(&d, kept.front().get_binary().data(), sizeof d);
    return static_cast<int>(d);
}

// The text of stretch `s`.
Parser parser(const Json::array_t& kept, size_t s) {
    const Json::binary_t& text = kept[s + 1].get_binary();
    const char* begin = reinterpret_cast<const char*>(text.data());
    return Parser(begin, begin + text.size());
}

}  // namespace Deferred

bool Parser::replace(Json& earlier, Json&& later) {
    if (isDeferredArray(earlier) && !deferredIsJson(earlier)) return false;
    earlier = std::move(later);
    return true;
}

void Stretches::add(const char* begin, const char* end) {
    std::lock_guard<std::mutex> lock(mutex_);
    all_.push_back({begin, end, {}, {}});
    more_.notify_one();
}

void Stretches::close(bool complete) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!complete) ok_ = false;
    closed_ = true;
    more_.notify_all();
}

void Stretches::read() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        more_.wait(lock, [&] { return taken_ < all_.size() || closed_; });
        if (taken_ == all_.size()) return;
        Stretch& s = all_[taken_++];
        lock.unlock();
        bool good = ok_;
        if (good && keepText_) s.text.assign(s.begin, s.end);
        else if (good) good = Parser(s.begin, s.end).items(s.items, depth_);
        lock.lock();
        if (!good) ok_ = false;
        if (++done_ == all_.size() && closed_) more_.notify_all();
    }
}

bool Stretches::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    more_.wait(lock, [&] { return closed_ && done_ == all_.size(); });
    return ok_;
}

void Stretches::moveInto(Json::array_t& items) {
    size_t count = 0;
    for (const Stretch& s : all_) count += s.items.size();
    items.reserve(count);
    for (Stretch& s : all_) std::move(s.items.begin(), s.items.end(), std::back_inserter(items));
}

Json Stretches::keptAsText() {
    Json out = Json::array();
    Json::array_t& items = out.get_ref<Json::array_t&>();
    items.reserve(all_.size() + 1);
    const std::uint64_t depth = static_cast<std::uint64_t>(depth_);
    const auto* d = reinterpret_cast<const std::uint8_t*>(&depth);
    items.push_back(Json::binary(Json::binary_t::container_type(d, d + sizeof depth), Deferred::subtype));
    for (Stretch& s : all_) items.push_back(Json::binary(std::move(s.text)));
    return out;
}

}  // namespace

bool isDeferredArray(const Json& v) { return Deferred::of(v) != nullptr; }

bool deferredIsJson(const Json& v) {
    return eachDeferred(v, [](size_t, const Json&) { return true; }) == DeferredRead::Read;
}

size_t deferredStretches(const Json& v) {
    const Json::array_t* kept = Deferred::of(v);
    return kept ? kept->size() - 1 : 0;
}

DeferredRead eachDeferred(const Json& v, const std::function<bool(size_t, const Json&)>& item) {
    const Json::array_t* kept = Deferred::of(v);
    if (!kept) return DeferredRead::NotJson;
    const int depth = Deferred::depth(*kept);
    std::atomic<bool> stopped{false}, notJson{false};
    inParallel(kept->size() - 1, [&](size_t s) {
        const bool read = Deferred::parser(*kept, s).eachItem(depth, [&](const Json& value) {
            if (stopped.load(std::memory_order_relaxed)) return false;
            if (item(s, value)) return true;
            stopped = true;
            return false;
        });
        if (!read && !stopped) notJson = true;
        return read;
    });
    return notJson ? DeferredRead::NotJson : stopped ? DeferredRead::Stopped : DeferredRead::Read;
}

std::optional<Json> openDeferred(const Json& v) {
    const Json::array_t* kept = Deferred::of(v);
    if (!kept) return v;
    const int depth = Deferred::depth(*kept);
    std::vector<Json::array_t> parts(kept->size() - 1);
    const bool read =
        inParallel(parts.size(), [&](size_t s) { return Deferred::parser(*kept, s).items(parts[s], depth); });
    if (!read) return std::nullopt;
    Json out = Json::array();
    Json::array_t& items = out.get_ref<Json::array_t&>();
    size_t count = 0;
    for (const Json::array_t& part : parts) count += part.size();
    items.reserve(count);
    for (Json::array_t& part : parts) std::move(part.begin(), part.end(), std::back_inserter(items));
    return out;
}

std::optional<JsonArrayCuts> cutJsonArray(const char* begin, const char* end, std::ptrdiff_t step) {
    ArrayCutter cutter(begin, end, step);
    JsonArrayCuts cuts;
    for (;;) {
        switch (cutter.next()) {
        case ArrayCutter::Stop::Cut: cuts.commas.push_back(cutter.at()); break;
        case ArrayCutter::Stop::Close: cuts.close = cutter.at(); return cuts;
        case ArrayCutter::Stop::End: return std::nullopt;
        }
    }
}

std::optional<Json> parseJson(const QByteArray& bytes, const JsonSplit& split) {
    Json out;
    Parser parser(bytes.constData(), bytes.constData() + bytes.size(), &split);
    if (!parser.document(out)) return std::nullopt;
    return out;
}

std::optional<Json> parseJson(const QByteArray& bytes) {
    static const JsonSplit split;
    return parseJson(bytes, split);
}
