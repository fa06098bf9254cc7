// The client's JSON reader: the same values nlohmann's parser yields (keys in
// order, non-negative integers unsigned, a repeated key keeps its first place
// and its last value), built directly, which makes large replies about twice
// as fast to read. Nesting deeper than kMaxDepth counts as invalid, so that a
// hostile reply cannot exhaust the stack of the code that walks it.

#include "core/json/json.h"

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr int kMaxDepth = 512;

class Parser {
public:
    Parser(const char* begin, const char* end) : p_(begin), end_(end) {}

    bool document(Json& out) {
        if (end_ - p_ >= 3 && std::string_view(p_, 3) == "\xEF\xBB\xBF") p_ += 3;
        skipSpace();
        if (!value(out, 0)) return false;
        skipSpace();
        return p_ == end_;
    }

private:
    using Members = std::vector<std::pair<std::string, Json>>;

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
            skipSpace();
            if (p_ < end_ && *p_ == ',') {
                ++p_;
                continue;
            }
            if (p_ < end_ && *p_ == '}') {
                ++p_;
                break;
            }
            return false;
        }
        out = Json::object();
        auto& obj = out.get_ref<Json::object_t&>();
        obj.reserve(members.size());
        if (members.size() <= 16) {
            for (auto& member : members) {
                auto same = std::find_if(obj.begin(), obj.end(), [&](const auto& e) { return e.first == member.first; });
                if (same != obj.end()) same->second = std::move(member.second);
                else obj.emplace_back(std::move(member.first), std::move(member.second));
            }
        } else {
            std::unordered_map<std::string_view, size_t> index;
            index.reserve(members.size());
            for (auto& [key, v] : members) {
                if (auto it = index.find(key); it != index.end()) {
                    (obj.begin() + static_cast<std::ptrdiff_t>(it->second))->second = std::move(v);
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
            skipSpace();
            if (p_ < end_ && *p_ == ',') {
                ++p_;
                continue;
            }
            if (p_ < end_ && *p_ == ']') {
                ++p_;
                return true;
            }
            return false;
        }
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

    bool string(std::string& out) {
        ++p_;
        const char* run = p_;
        for (;;) {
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
            } else if (c < 0x80) {
                ++p_;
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
    std::deque<Members> scratch_;
};

}  // namespace

std::optional<Json> parseJson(const QByteArray& bytes) {
    Json out;
    Parser parser(bytes.constData(), bytes.constData() + bytes.size());
    if (!parser.document(out)) return std::nullopt;
    return out;
}
