// A controller read straight from its text, with no document in between: a
// level's first load reads half a dozen, and building and checking their
// documents cost a fifth of the load. It takes the text only when every
// check of parse() passes; anything else it leaves to parse(), which reads
// the same text the long way and names the problem.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/animator.h"
#include "engine/json_text.h"

namespace sh::engine {

namespace {

/// Each key of a fixed set at most once, and no other.
template <std::size_t N>
class Keys {
public:
    // The set is held by reference, so the array must outlive this object; the callers below pass
    // static ones. Every name has one bit in seen_, so a set cannot hold more names than unsigned
    // has bits.
    explicit Keys(const std::string_view (&names)[N]) : names_(names) {}
    /// The key's place in the set, or -1 for an unknown or repeated one.
    int take(std::string_view key) {
        for (std::size_t i = 0; i < N; ++i)
            if (names_[i] == key) {
                // A repeat gives the same -1 as an unknown key, so the default branch of a
                // caller's switch refuses both.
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
    // The sort need not be stable: equal names would make the result false anyway. Sorting brings
    // them side by side, so one pass over neighbours finds any repeat.
    std::sort(v.begin(), v.end(), [](const T& a, const T& b) { return a.name < b.name; });
    return std::adjacent_find(v.begin(), v.end(), [](const T& a, const T& b) { return a.name == b.name; }) == v.end();
}

}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::fromText(std::string_view text) {
    // The lambdas below fill this object in place. When one of them fails, nullptr is returned and
    // everything read so far goes with the pointer, so a caller never gets a half-read controller.
    std::shared_ptr<AnimatorController> c(new AnimatorController());
    JsonText t(text);

    // The parts in the order the files write them; another order goes the long way.
    static constexpr std::string_view kTop[] = {"parameters", "clips", "states", "transitions"};
    // Place in kTop of the last part begun; -1 lets the search start at the first.
    int last = -1;
    std::vector<Transition>& transitions = c->transitions_;

    // Reads every parameter, then sorts, then builds the name index. The index must come last
    // because sorting moves the elements: "speed" written before "jump" ends up at 1, with "jump"
    // at 0.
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
                    // Noted apart from the value, so that even a default of false counts as given
                    // and rules out a trigger below.
                    case 1: hasDefault = true; return t.boolean(p.defaultValue);
                    default: return false;
                }
            });
            if (!read || !keys.has(0)) return false;
            if (type == "trigger") {
                if (hasDefault) return false;
                p.type = ParameterType::Trigger;
            } else if (type != "bool") {
                // A "bool" sets no type here and keeps the one Parameter starts with.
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

    // Clips must be sorted before any state is read: clipIndex() searches them by halving, and a
    // state stores its clip as a position in this vector.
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
                            // The frame is added first and its name read straight into it. If that
                            // fails, the unfinished clip is local and is dropped.
                            clip.frames.emplace_back();
                            return t.name(clip.frames.back());
                        });
                    case 1: return t.number(fps);
                    case 2: return t.boolean(clip.loop);
                    default: return false;
                }
            });
            // The range is tested on the double, before it is narrowed to float: 0 is refused,
            // 1000000 still passes. A clip without frames is refused even when its "frames" key is
            // there.
            if (!read || !keys.has(0) || !keys.has(1) || clip.frames.empty() || fps <= 0 || fps > 1e6) return false;
            clip.fps = static_cast<float>(fps);
            c->clips_.push_back(std::move(clip));
            return true;
        });
        return ok && sortByName(c->clips_);
    };

    auto clipIndex = [&](std::string_view name) {
        // The search stops at the first name not less than the wanted one, which may be a
        // different name. With "idle" and "walk", looking for "jump" stops at "walk", and the
        // comparison below turns that into -1.
        const auto it = std::lower_bound(c->clips_.begin(), c->clips_.end(), name,
                                         [](const Clip& a, std::string_view n) { return a.name < n; });
        return it != c->clips_.end() && it->name == name ? int(it - c->clips_.begin()) : -1;
    };

    // States keep the order of the text, unlike parameters and clips; a state's index is its place
    // in that list.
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
            // "any" cannot name a state, because a transition's "from" uses that word for no
            // particular state.
            if (!read || !keys.has(0) || !keys.has(1) || s.name == "any") return false;
            s.clip = clipIndex(clip);
            // The index entry is made before the state is added, so the current size is the place
            // it will take. A name already in the index makes emplace report false, which refuses
            // the text.
            if (s.clip < 0 || !c->stateIndex_.emplace(s.name, int(c->states_.size())).second) return false;
            c->states_.push_back(std::move(s));
            return true;
        });
        return ok && !c->states_.empty();
    };

    // Reads one condition and appends it to the given transition. The parameter's name is looked
    // up only after all keys are read, as "is" may come before "param".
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

    // Both ends are resolved to state indices, so the states must have been read already; an
    // unknown name refuses the text.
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
            // For "any", tr.from keeps its initial value, which the check of reenter below
            // compares with AnyState.
            if (from != "any") {
                const auto s = c->stateIndex(from);
                if (!s) return false;
                tr.from = *s;
            }
            const auto s = c->stateIndex(to);
            if (!s) return false;
            tr.to = *s;
            // Only a transition from "any" may set reenter. One without conditions needs atEnd; an
            // empty "when" list counts as no conditions.
            if ((tr.reenter && tr.from != AnyState) || (tr.when.empty() && !tr.atEnd)) return false;
            transitions.push_back(std::move(tr));
            return true;
        });
    };

    const bool read = t.members([&](std::string_view key) {
        int part = -1;
        // The search begins after the last part, so a repeated or earlier key is not found and
        // ends the fast read. After "clips" (1), "transitions" (3) is found but "parameters" (0)
        // is not.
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
    // Done last, when all transitions are in place.
    c->sortCandidates();
    return c;
}

}  // namespace sh::engine
