#pragma once
// Reading JSON text in place, for the quick readers of content files that
// build their result straight from the text (controllers, the build list).
// Each takes only text it is sure of and leaves the rest to the full parse,
// which names the problem.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace sh::engine {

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
        const char* start = p_;
        auto digits = [&] {
            const char* from = p_;
            while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
            return p_ - from;
        };
        const auto whole = digits();
        if (whole == 0 || (whole > 1 && *start == '0')) return false;
        bool integer = true;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            integer = false;
            if (digits() == 0) return false;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            integer = false;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (digits() == 0) return false;
        }
        if (integer) {
            std::uint64_t u = 0;
            const auto r = std::from_chars(start, p_, u);
            if (r.ec != std::errc() || r.ptr != p_) return false;
            out = static_cast<double>(u);
            return true;
        }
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
