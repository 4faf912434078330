// A controller read straight from its text, with no document in between: a
// level's first load reads half a dozen, and building and checking their
// documents cost a fifth of the load. It takes the text only when every
// check of parse() passes; anything else it leaves to parse(), which reads
// the same text the long way and names the problem.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/animator.h"

namespace sh::engine {

namespace {

class Text {
public:
    explicit Text(std::string_view s) : p_(s.data()), end_(s.data() + s.size()) {}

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

/// Each key of a fixed set at most once, and no other.
template <std::size_t N>
class Keys {
public:
    explicit Keys(const std::string_view (&names)[N]) : names_(names) {}
    /// The key's place in the set, or -1 for an unknown or repeated one.
    int take(std::string_view key) {
        for (std::size_t i = 0; i < N; ++i)
            if (names_[i] == key) {
                if (seen_ & (1u << i)) return -1;
                seen_ |= 1u << i;
                return int(i);
            }
        return -1;
    }
    bool has(int i) const { return seen_ & (1u << i); }

private:
    const std::string_view (&names_)[N];
    unsigned seen_ = 0;
};

/// Sorted by name and with no name twice, as the document's map has them.
template <class T>
bool sortByName(std::vector<T>& v) {
    std::sort(v.begin(), v.end(), [](const T& a, const T& b) { return a.name < b.name; });
    return std::adjacent_find(v.begin(), v.end(), [](const T& a, const T& b) { return a.name == b.name; }) == v.end();
}

}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::fromText(std::string_view text) {
    using Controller = AnimatorController;
    std::shared_ptr<Controller> c(new Controller());
    Text t(text);

    // The parts in the order the files write them; another order goes the long way.
    static constexpr std::string_view kTop[] = {"parameters", "clips", "states", "transitions"};
    int last = -1;
    std::vector<Transition>& transitions = c->transitions_;

    auto parameters = [&] {
        const bool ok = t.members([&](std::string_view key) {
            Parameter p;
            if (key.empty()) return false;
            p.name.assign(key);
            static constexpr std::string_view kKeys[] = {"type", "default"};
            Keys keys(kKeys);
            std::string_view type;
            bool hasDefault = false;
            const bool read = t.members([&](std::string_view k) {
                switch (keys.take(k)) {
                    case 0: return t.string(type);
                    case 1: hasDefault = true; return t.boolean(p.defaultValue);
                    default: return false;
                }
            });
            if (!read || !keys.has(0)) return false;
            if (type == "trigger") {
                if (hasDefault) return false;
                p.type = ParameterType::Trigger;
            } else if (type != "bool") {
                return false;
            }
            c->parameters_.push_back(std::move(p));
            return true;
        });
        if (!ok || !sortByName(c->parameters_)) return false;
        for (std::size_t i = 0; i < c->parameters_.size(); ++i)
            c->parameterIndex_.emplace(c->parameters_[i].name, int(i));
        return true;
    };

    auto clips = [&] {
        const bool ok = t.members([&](std::string_view key) {
            Clip clip;
            if (key.empty()) return false;
            clip.name.assign(key);
            static constexpr std::string_view kKeys[] = {"frames", "fps", "loop"};
            Keys keys(kKeys);
            double fps = 0;
            const bool read = t.members([&](std::string_view k) {
                switch (keys.take(k)) {
                    case 0:
                        return t.items([&] {
                            clip.frames.emplace_back();
                            return t.name(clip.frames.back());
                        });
                    case 1: return t.number(fps);
                    case 2: return t.boolean(clip.loop);
                    default: return false;
                }
            });
            if (!read || !keys.has(0) || !keys.has(1) || clip.frames.empty() || fps <= 0 || fps > 1e6) return false;
            clip.fps = static_cast<float>(fps);
            c->clips_.push_back(std::move(clip));
            return true;
        });
        return ok && sortByName(c->clips_);
    };

    auto clipIndex = [&](std::string_view name) {
        const auto it = std::lower_bound(c->clips_.begin(), c->clips_.end(), name,
                                         [](const Clip& a, std::string_view n) { return a.name < n; });
        return it != c->clips_.end() && it->name == name ? int(it - c->clips_.begin()) : -1;
    };

    auto states = [&] {
        const bool ok = t.items([&] {
            static constexpr std::string_view kKeys[] = {"name", "clip"};
            Keys keys(kKeys);
            State s;
            std::string_view clip;
            const bool read = t.members([&](std::string_view k) {
                switch (keys.take(k)) {
                    case 0: return t.name(s.name);
                    case 1: return t.string(clip) && !clip.empty();
                    default: return false;
                }
            });
            if (!read || !keys.has(0) || !keys.has(1) || s.name == "any") return false;
            s.clip = clipIndex(clip);
            if (s.clip < 0 || !c->stateIndex_.emplace(s.name, int(c->states_.size())).second) return false;
            c->states_.push_back(std::move(s));
            return true;
        });
        return ok && !c->states_.empty();
    };

    auto condition = [&](Transition& tr) {
        static constexpr std::string_view kKeys[] = {"param", "is"};
        Keys keys(kKeys);
        std::string_view param;
        Condition cd;
        const bool read = t.members([&](std::string_view k) {
            switch (keys.take(k)) {
                case 0: return t.string(param) && !param.empty();
                case 1: return t.boolean(cd.is);
                default: return false;
            }
        });
        if (!read || !keys.has(0)) return false;
        const auto p = c->parameterIndex(param);
        if (!p) return false;
        // A trigger takes no "is"; a bool needs one.
        if ((c->parameters_[*p].type == ParameterType::Trigger) == keys.has(1)) return false;
        cd.parameter = *p;
        tr.when.push_back(cd);
        return true;
    };

    auto transitionList = [&] {
        return t.items([&] {
            static constexpr std::string_view kKeys[] = {"from", "to", "when", "atEnd", "reenter"};
            Keys keys(kKeys);
            Transition tr;
            std::string_view from, to;
            const bool read = t.members([&](std::string_view k) {
                switch (keys.take(k)) {
                    case 0: return t.string(from) && !from.empty();
                    case 1: return t.string(to) && !to.empty();
                    case 2: return t.items([&] { return condition(tr); });
                    case 3: return t.boolean(tr.atEnd);
                    case 4: return t.boolean(tr.reenter);
                    default: return false;
                }
            });
            if (!read || !keys.has(0) || !keys.has(1)) return false;
            if (from != "any") {
                const auto s = c->stateIndex(from);
                if (!s) return false;
                tr.from = *s;
            }
            const auto s = c->stateIndex(to);
            if (!s) return false;
            tr.to = *s;
            if ((tr.reenter && tr.from != AnyState) || (tr.when.empty() && !tr.atEnd)) return false;
            transitions.push_back(std::move(tr));
            return true;
        });
    };

    const bool read = t.members([&](std::string_view key) {
        int part = -1;
        for (int i = last + 1; i < 4 && part < 0; ++i)
            if (kTop[i] == key) part = i;
        if (part < 0) return false;
        last = part;
        switch (part) {
            case 0: return parameters();
            case 1: return clips();
            case 2: return states();
            default: return transitionList();
        }
    });
    // "clips" and "states" are required; "states" can only follow "clips".
    if (!read || !t.atEnd() || c->states_.empty()) return nullptr;
    c->sortCandidates();
    return c;
}

}  // namespace sh::engine
