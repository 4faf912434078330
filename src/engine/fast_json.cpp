#include "fast_json.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <string>
#include <iterator>
#include <utility>
#include <vector>

#include "json_text.h"

namespace sh::engine {

using json = ContentJson;

namespace {

class Reader {
public:
    Reader(std::string_view text, int maxDepth) : p_(text.data()), end_(text.data() + text.size()), maxDepth_(maxDepth) {}

    bool document(json& out) {
        space();
        if (!value(out, 0)) return false;
        space();
        return p_ == end_;
    }

private:
    void space() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool literal(const char* word, std::size_t n) {
        if (std::size_t(end_ - p_) < n || std::string_view(p_, n) != std::string_view(word, n)) return false;
        p_ += n;
        return true;
    }

    bool value(json& out, int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{': return object(out, depth + 1);
            case '[': return array(out, depth + 1);
            case '"': {
                std::string s;
                if (!string(s)) return false;
                out = std::move(s);
                return true;
            }
            case 't':
                out = true;
                return literal("true", 4);
            case 'f':
                out = false;
                return literal("false", 5);
            case 'n':
                out = nullptr;
                return literal("null", 4);
            default: return number(out);
        }
    }

    bool object(json& out, int depth) {
        if (depth > maxDepth_) return false;
        ++p_;  // '{'
        out = json::object();
        auto& members = out.get_ref<json::object_t&>();
        space();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        for (;;) {
            if (p_ == end_ || *p_ != '"') return false;
            std::string key;
            if (!string(key)) return false;
            space();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            space();
            // A key given twice keeps its last value there; that parser decides it.
            const auto [member, fresh] = members.try_emplace(std::move(key));
            if (!fresh || !value(member->second, depth)) return false;
            const Next next = afterItem('}');
            if (next == Next::Item) continue;
            return next == Next::Closed;
        }
    }

    enum class Next { Item, Closed, Bad };
    /// After an object member or array item: a ',' leads to the next one,
    /// `close` ends the container, anything else is not ours to read.
    Next afterItem(char close) {
        space();
        if (p_ == end_) return Next::Bad;
        if (*p_ == ',') {
            ++p_;
            space();
            return Next::Item;
        }
        if (*p_ != close) return Next::Bad;
        ++p_;
        return Next::Closed;
    }

    bool array(json& out, int depth) {
        if (depth > maxDepth_) return false;
        ++p_;  // '['
        space();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            out = json::array();
            return true;
        }
        // Items gather on a stack shared by every array being read, so each
        // array is allocated once at its size.
        const std::size_t first = items_.size();
        for (;;) {
            json item;  // not read in place: an array inside it grows the stack
            if (!value(item, depth)) return false;
            items_.push_back(std::move(item));
            const Next next = afterItem(']');
            if (next == Next::Item) continue;
            if (next == Next::Bad) return false;
            out = json::array_t(std::make_move_iterator(items_.begin() + std::ptrdiff_t(first)),
                                std::make_move_iterator(items_.end()));
            items_.resize(first);
            return true;
        }
    }

    static bool continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

    // UTF-8 as RFC 3629 has it: no overlong forms, no surrogates, nothing past U+10FFFF.
    bool multibyte() {
        const auto* u = reinterpret_cast<const unsigned char*>(p_);
        const std::size_t left = std::size_t(end_ - p_);
        const unsigned char c = u[0];
        std::size_t n;
        unsigned char lo = 0x80, hi = 0xBF;  // bounds of the second byte
        if (c >= 0xC2 && c <= 0xDF) n = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            n = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else
            return false;
        if (left < n || u[1] < lo || u[1] > hi) return false;
        for (std::size_t i = 2; i < n; ++i)
            if (!continuation(u[i])) return false;
        p_ += n;
        return true;
    }

    // Bytes a string holds as they are: printable ASCII but the quote and the backslash.
    static constexpr std::array<bool, 256> kPlain = [] {
        std::array<bool, 256> t{};
        for (int c = 0x20; c < 0x80; ++c) t[std::size_t(c)] = c != '"' && c != '\\';
        return t;
    }();

    bool string(std::string& out) {
        ++p_;  // '"'
        for (bool first = true;; first = false) {
            const char* run = p_;
            while (p_ != end_ && kPlain[static_cast<unsigned char>(*p_)]) ++p_;
            // Most strings are one plain run: built at their size, not appended to.
            if (first) out = std::string(run, p_);
            else out.append(run, p_);
            if (p_ == end_) return false;
            const unsigned char c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c < 0x20) return false;
            if (c >= 0x80) {
                const char* start = p_;
                if (!multibyte()) return false;
                out.append(start, p_);
                continue;
            }
            // A backslash.
            if (end_ - p_ < 2) return false;
            char e;
            switch (p_[1]) {
                case '"': e = '"'; break;
                case '\\': e = '\\'; break;
                case '/': e = '/'; break;
                case 'b': e = '\b'; break;
                case 'f': e = '\f'; break;
                case 'n': e = '\n'; break;
                case 'r': e = '\r'; break;
                case 't': e = '\t'; break;
                default: return false;  // \u and anything else
            }
            out.push_back(e);
            p_ += 2;
        }
    }


    bool number(json& out) {
        const char* start = p_;
        const bool negative = p_ != end_ && *p_ == '-';
        bool integer = true;
        const char* stop = jsonNumberEnd(p_, end_, integer);
        if (!stop) return false;
        p_ = stop;
        if (integer) {
            // Non-negative integers are unsigned, negative ones signed, as that parser keeps them.
            std::uint64_t magnitude = 0;
            const auto r = std::from_chars(start + (negative ? 1 : 0), p_, magnitude);
            if (r.ec != std::errc() || r.ptr != p_) return false;
            if (!negative) {
                out = magnitude;
                return true;
            }
            if (magnitude > std::uint64_t(1) << 63) return false;
            out = magnitude == std::uint64_t(1) << 63 ? INT64_MIN : -std::int64_t(magnitude);
            return true;
        }
        if (double exact = 0; exactDecimal(start, p_, exact)) {
            out = exact;
            return true;
        }
        // Correctly rounded, as strtod is: the same double. Anything it does
        // not take (beyond double, below its smallest) goes the long way.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L  // not in the phone build's library
        double quick = 0;
        if (const auto r = std::from_chars(start, p_, quick); r.ec == std::errc() && r.ptr == p_ && std::isfinite(quick)) {
            out = quick;
            return true;
        }
#endif
        // As that parser reads a number: strtod in the C library's locale,
        // with its decimal point in place of the dot.
        const std::size_t n = std::size_t(p_ - start);
        char small[64];
        std::string large;
        char* token = small;
        if (n >= sizeof small) {
            large.assign(start, n);
            token = large.data();
        } else {
            std::copy(start, p_, small);
            small[n] = '\0';
        }
        if (const char point = *std::localeconv()->decimal_point; point != '.')
            std::replace(token, token + n, '.', point);
        char* used = nullptr;
        const double d = std::strtod(token, &used);
        if (used != token + n || !std::isfinite(d)) return false;
        out = d;
        return true;
    }

    const char* p_;
    const char* end_;
    int maxDepth_;
    std::vector<json> items_;
};

}  // namespace

bool parseJsonFast(std::string_view text, json& out, int maxDepth) {
    return Reader(text, maxDepth).document(out);
}

void dismantleJson(json& doc) {
    // Recursion as deep as the document: the loads take at most 256 levels.
    if (doc.is_array()) {
        auto& items = doc.get_ref<json::array_t&>();
        for (auto& item : items) dismantleJson(item);
        items.clear();
    } else if (doc.is_object()) {
        auto& members = doc.get_ref<json::object_t&>();
        for (auto& [key, value] : members) dismantleJson(value);
        members.clear();
    }
}

}  // namespace sh::engine
