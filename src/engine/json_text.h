#pragma once
// Reading JSON text in place, for the quick readers of content files: the
// numbers of the document reader, and a cursor for the readers that build
// their result straight from the text (controllers, the build list).
// Each takes only text it is sure of and leaves the rest to the full parse,
// which names the problem.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace sh::engine {

/// The end of the JSON number that starts at `p` (a minus or not, digits
/// with no leading zero, a fraction, an exponent), or null when none starts
/// there; `integer` when it has neither fraction nor exponent.
inline const char* jsonNumberEnd(const char* p, const char* end, bool& integer) {
    auto digits = [&] {
        const char* from = p;
        while (p != end && *p >= '0' && *p <= '9') ++p;
        return p != from;
    };
    if (p != end && *p == '-') ++p;
    if (p == end || *p < '0' || *p > '9') return nullptr;
    if (*p == '0') ++p;
    else digits();
    integer = true;
    if (p != end && *p == '.') {
        ++p;
        integer = false;
        if (!digits()) return nullptr;
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        integer = false;
        if (p != end && (*p == '+' || *p == '-')) ++p;
        if (!digits()) return nullptr;
    }
    return p;
}

/// A JSON number (from jsonNumberEnd) of at most fifteen digits and a power
/// of ten up to 22, such as the scenes' "2.5": its digits and the power are
/// both exact doubles, so one multiplication or division rounds it as strtod
/// does. False for any other, which needs the long way.
inline bool exactDecimal(const char* p, const char* end, double& out) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const bool negative = *p == '-';
    if (negative) ++p;
    std::uint64_t digits = 0;
    int count = 0, scale = 0;
    for (; p != end && digit(*p); ++p, ++count) digits = digits * 10 + std::uint64_t(*p - '0');
    if (p != end && *p == '.')
        for (++p; p != end && digit(*p); ++p, ++count, --scale) digits = digits * 10 + std::uint64_t(*p - '0');
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool down = *p == '-';
        if (*p == '+' || *p == '-') ++p;
        int e = 0;
        for (; p != end && digit(*p); ++p)
            if ((e = e * 10 + (*p - '0')) > 400) return false;
        scale += down ? -e : e;
    }
    if (count > 15 || scale < -22 || scale > 22) return false;
    double d = double(digits);  // exact: below 10^15
    d = scale < 0 ? d / kPowers[-scale] : d * kPowers[scale];
    out = negative ? -d : d;
    return true;
}

/// A cursor over JSON text. Each read takes one value of the kind asked for
/// and says whether it was there; after a false the cursor is of no more use.
class JsonText {
public:
    explicit JsonText(std::string_view s) : p_(s.data()), end_(s.data() + s.size()) {}

    bool eat(char c) {
        space();
        if (p_ == end_ || *p_ != c) return false;
        ++p_;
        return true;
    }

    bool atEnd() {
        space();
        return p_ == end_;
    }

    /// Printable ASCII with no escape: the names of content files. Anything
    /// else is left to the long way.
    bool string(std::string_view& out) {
        if (!eat('"')) return false;
        const char* start = p_;
        while (p_ != end_ && *p_ != '"') {
            const auto c = static_cast<unsigned char>(*p_);
            if (c < 0x20 || c >= 0x80 || c == '\\') return false;
            ++p_;
        }
        if (p_ == end_) return false;
        out = {start, std::size_t(p_ - start)};
        ++p_;
        return true;
    }

    bool name(std::string& out) {
        std::string_view s;
        if (!string(s) || s.empty()) return false;
        out.assign(s);
        return true;
    }

    bool boolean(bool& out) {
        space();
        for (const auto& [word, value] : {std::pair{std::string_view("true"), true}, {"false", false}})
            if (std::string_view(p_, std::size_t(end_ - p_)).substr(0, word.size()) == word) {
                p_ += word.size();
                out = value;
                return true;
            }
        return false;
    }

    /// A positive JSON number as the document would hold it.
    bool number(double& out) {
        space();
        bool integer = true;
        const char* start = p_;
        const char* stop = p_ != end_ && *p_ == '-' ? nullptr : jsonNumberEnd(p_, end_, integer);
        if (!stop) return false;
        p_ = stop;
        if (integer) {
            std::uint64_t u = 0;
            const auto r = std::from_chars(start, p_, u);
            if (r.ec != std::errc() || r.ptr != p_) return false;
            out = static_cast<double>(u);
            return true;
        }
        if (exactDecimal(start, p_, out)) return true;
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L  // not in the phone build's library
        const auto r = std::from_chars(start, p_, out);
        return r.ec == std::errc() && r.ptr == p_ && std::isfinite(out);
#else
        return false;
#endif
    }

    /// Calls `each(key)` for every member of an object; each reads the value.
    template <class F>
    bool members(F&& each) {
        if (!eat('{')) return false;
        if (eat('}')) return true;
        do {
            std::string_view key;
            if (!string(key) || !eat(':') || !each(key)) return false;
        } while (eat(','));
        return eat('}');
    }

    /// Calls `each()` for every item of an array; each reads the item.
    template <class F>
    bool items(F&& each) {
        if (!eat('[')) return false;
        if (eat(']')) return true;
        do {
            if (!each()) return false;
        } while (eat(','));
        return eat(']');
    }

private:
    void space() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    const char* p_;
    const char* end_;
};

}  // namespace sh::engine
