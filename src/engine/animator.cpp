/*
 * Turns a JSON controller into tables linked by index, then runs a separate state machine over
 * those shared tables for each object. Loading goes from text through nesting, syntax and
 * duplicate-key checks to parse, which resolves names in dependency order and finally sorts the
 * transitions by state. At run time the setters change only parameter values; evaluate reads them,
 * picks the state and moves the clock. Sprite and frame queries are worked out from the state and
 * clock alone, so they can be called at any point between evaluations.
 */
#include "engine/animator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/fast_json.h"
#include "engine/json_limits.h"
#include "engine/load_error.h"

namespace sh::engine {

namespace {

using json = ContentJson;
using Controller = AnimatorController;

// Float frame durations summed over a clip land a hair short of a frame
// boundary; this much of a frame still counts as reached.
constexpr double kFrameTolerance = 1e-3;

std::string inQuotes(std::string_view s) { return "'" + std::string(s) + "'"; }

// An empty place yields the bare key, so the path has no leading dot: "clips" alone, then
// "clips.fly" one level down.
std::string member(const std::string& place, std::string_view key) {
    return place.empty() ? std::string(key) : place + "." + std::string(key);
}

std::string element(const std::string& place, std::size_t index) {
    return place + "[" + std::to_string(index) + "]";
}

// Where a value sits in the document, spelt out only when a problem is
// reported: a load that succeeds builds no place strings.
struct Place {
    Place() = default;
    Place(const char* top) : key(top) {}
    Place(const Place* up, std::string_view k) : parent(up), key(k) {}
    Place(const Place* up, std::size_t i) : parent(up), index(i), isIndex(true) {}

    // Recurses to the root first and appends on the way back, so index 1 under transitions, then
    // when, then index 0 reads transitions[1].when[0].
    std::string str() const {
        const std::string up = parent ? parent->str() : std::string();
        return isIndex ? element(up, index) : member(up, key);
    }

    // Not owned: the parent has to outlive this Place. parse therefore keeps every enclosing level
    // in a named local and uses temporaries only for the last step of a path.
    const Place* parent = nullptr;
    // A view, not a copy; in parse it refers to a literal or to a key held by the document being
    // read.
    std::string_view key;
    std::size_t index = 0;
    bool isIndex = false;
};

Place at(const Place& up, std::string_view key) { return {&up, key}; }
Place at(const Place& up, std::size_t index) { return {&up, index}; }

// Checks one document, throwing at the first problem with its place.
class Reader {
public:
    explicit Reader(const std::string& file) : file_(file) {}

    // Since this throws, callers can use the value straight after a failed check without another
    // branch, as required() does when it dereferences its pointer.
    [[noreturn]] void fail(const Place& place, const std::string& problem) const {
        throw LoadError(file_, place.str(), problem);
    }

    const json& object(const json& j, const Place& place) const {
        if (!j.is_object()) fail(place, "must be an object");
        return j;
    }

    const json& array(const json& j, const Place& place) const {
        if (!j.is_array()) fail(place, "must be an array");
        return j;
    }

    // Unknown keys are refused so that a misspelt one ("lop") is not silently ignored.
    void onlyKeys(const json& obj, const Place& place,
                  std::initializer_list<std::string_view> allowed) const {
        // The value must have passed object() first, because an iterator has a key only when it
        // walks an object.
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
                fail(place, "unknown key " + inQuotes(it.key()));
        }
    }

    const json& required(const json& obj, const Place& place, const char* key) const {
        const json* found = findMember(obj, key);
        if (!found) fail(place, "missing " + inQuotes(key));
        return *found;
    }

    static const json* optional(const json& obj, const char* key) { return findMember(obj, key); }

    std::string name(const json& j, const Place& place) const {
        // The type test has to come first: get_ref throws the JSON library's own exception for a
        // value that is not a string, and the place would be lost.
        if (!j.is_string() || j.get_ref<const std::string&>().empty())
            fail(place, "must be a non-empty string");
        return j.get<std::string>();
    }

    bool boolean(const json& j, const Place& place) const {
        if (!j.is_boolean()) fail(place, "must be true or false");
        return j.get<bool>();
    }

    // An absent key means false, but a present one must be a real boolean: "loop": 1 is an error,
    // not true.
    bool optionalBoolean(const json& obj, const Place& place, const char* key) const {
        const json* j = optional(obj, key);
        return j ? boolean(*j, at(place, key)) : false;
    }

private:
    // Held by reference, so the file name must live as long as the Reader.
    const std::string& file_;
};

// Records the first key that appears twice in one object while the text is
// parsed; the parsed document keeps only one of them.
class DuplicateKeyFinder {
public:
    // The parser calls this for every event. The stack mirrors the open objects and arrays, and
    // the result is always true because false would tell the parser to drop the value.
    bool operator()(int /*depth*/, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start: stack_.push_back({false, 0, {}, {}}); break;
            case json::parse_event_t::array_start: stack_.push_back({true, 0, {}, {}}); break;
            case json::parse_event_t::key: {
                Level& top = stack_.back();
                top.key = parsed.get<std::string>();
                // insert reports false for a key this object already had. The found flag keeps the
                // first such place and key from being overwritten by later ones.
                if (!top.keys.insert(top.key).second && !found) {
                    found = true;
                    place = pathToTop();
                    key = top.key;
                }
                break;
            }
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                // Pop before counting: the container that just closed is itself one element of the
                // array around it. In [{}, {"a":1,"a":2}] the first object moves the index to 1,
                // so the repeated key is placed at [1].
                stack_.pop_back();
                countElement();
                break;
            case json::parse_event_t::value: countElement(); break;
        }
        return true;
    }

    bool found = false;
    std::string place;
    std::string key;

private:
    struct Level {
        bool isArray;
        std::size_t index;
        // The latest key read at this level, which is the step that leads to whatever is open
        // beneath it.
        std::string key;
        // Kept per level, so two sibling objects can use the same key without being reported.
        std::set<std::string> keys;
    };

    void countElement() {
        // The stack is empty once the outermost value has closed, or when the whole document is a
        // single scalar. Values inside an object are located by key and need no count.
        if (!stack_.empty() && stack_.back().isArray) ++stack_.back().index;
    }

    // The place of the innermost open object.
    std::string pathToTop() const {
        std::string path;
        // Stops one short of the top, since the repeated key itself is reported separately. A
        // second "fps" in the clip fly gives clips.fly. Writing i + 1 on the left also avoids
        // wrapping below zero on an empty stack.
        for (std::size_t i = 0; i + 1 < stack_.size(); ++i)
            path = stack_[i].isArray ? element(path, stack_[i].index) : member(path, stack_[i].key);
        return path;
    }

    std::vector<Level> stack_;
};

}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::load(
    const std::filesystem::path& file) {
    const std::string fileName = file.generic_string();
    std::string text, error;
    bool missing = false;
    if (!readRegularFile(file.string(), text, error, missing))
        throw LoadError(fileName, "", missing ? "cannot open the file" : "cannot open the file: " + error);
    // Done ahead of json::parse, so text that this check objects to does not reach the parser.
    if (const std::string deep = nestingProblem(text); !deep.empty())
        throw LoadError(fileName, "", "not valid JSON: " + deep);

    DuplicateKeyFinder duplicates;
    json doc;
    try {
        // The parser takes its callback by value. Without std::ref it would fill a copy, and
        // duplicates.found would still be false afterwards.
        doc = json::parse(text, std::ref(duplicates));
    } catch (const json::exception& e) {  // out_of_range too: a number beyond double
        std::string what = e.what();
        // Drop nlohmann's "[json.exception.parse_error.101] " prefix.
        if (auto cut = what.find("] "); cut != std::string::npos) what.erase(0, cut + 2);
        throw LoadError(fileName, "", "not valid JSON: " + what);
    }
    // This must be asked before parse(), which sees a document where one of the two values has
    // already vanished. Bad syntax is reported in preference to a repeated key.
    if (duplicates.found)
        throw LoadError(fileName, duplicates.place, inQuotes(duplicates.key) + " appears twice");
    return parse(doc, fileName);
}

std::shared_ptr<const AnimatorController> AnimatorController::parse(
    const ContentJson& doc, const std::string& fileNameForErrors) {
    const Reader r(fileNameForErrors);
    // The constructor is private, which rules out make_shared. The object stays writable here and
    // becomes const to callers on return.
    std::shared_ptr<AnimatorController> c(new AnimatorController());

    // The sections are read so that each name is known before it is used: states refer to clips,
    // and transitions refer to states and parameters. The empty top place stands for the document
    // itself.
    const Place top, parametersAt("parameters"), clipsAt("clips"), statesAt("states"), transitionsAt("transitions");
    r.object(doc, top);
    r.onlyKeys(doc, top, {"parameters", "clips", "states", "transitions"});

    if (const json* params = Reader::optional(doc, "parameters")) {
        r.object(*params, parametersAt);
        for (auto it = params->begin(); it != params->end(); ++it) {
            const Place place = at(parametersAt, it.key());
            if (it.key().empty()) r.fail(parametersAt, "a parameter needs a non-empty name");
            const json& def = r.object(it.value(), place);
            r.onlyKeys(def, place, {"type", "default"});
            const json& type = r.required(def, place, "type");
            Parameter p;
            p.name = it.key();
            // A type that is not a string compares unequal to both words and so ends in the last
            // branch with the same message.
            if (type == "bool") {
                p.type = ParameterType::Bool;
                p.defaultValue = r.optionalBoolean(def, place, "default");
            } else if (type == "trigger") {
                p.type = ParameterType::Trigger;
                // The key's presence is refused, so even "default": false is an error on a
                // trigger.
                if (Reader::optional(def, "default"))
                    r.fail(at(place, "default"), "a trigger has no default");
            } else {
                r.fail(at(place, "type"), "must be \"bool\" or \"trigger\"");
            }
            // The size before the push is the slot that p is about to take. The name has to be
            // copied into the index before p is moved from; clips and states below follow the same
            // order.
            c->parameterIndex_.emplace(p.name, static_cast<int>(c->parameters_.size()));
            c->parameters_.push_back(std::move(p));
        }
    }

    // Needed only while loading: states store the clip's index, so clip names are not looked up
    // when an animator runs.
    std::map<std::string, int, std::less<>> clipIndex;
    const json& clips = r.object(r.required(doc, top, "clips"), clipsAt);
    for (auto it = clips.begin(); it != clips.end(); ++it) {
        const Place place = at(clipsAt, it.key());
        if (it.key().empty()) r.fail(clipsAt, "a clip needs a non-empty name");
        const json& def = r.object(it.value(), place);
        r.onlyKeys(def, place, {"frames", "fps", "loop"});
        Clip clip;
        clip.name = it.key();
        const Place framesPlace = at(place, "frames");
        const json& frames = r.array(r.required(def, place, "frames"), framesPlace);
        // currentFrame depends on this: with no frames a looping clip would take a remainder by
        // zero, and any other clip would ask for frame -1.
        if (frames.empty()) r.fail(framesPlace, "must list at least one frame");
        for (std::size_t i = 0; i < frames.size(); ++i)
            clip.frames.push_back(r.name(frames[i], at(framesPlace, i)));
        const json& fps = r.required(def, place, "fps");
        // is_number guards the conversions after it, since get<double> throws on a string or an
        // object. A rate of exactly 1e6 is accepted.
        if (!fps.is_number() || !std::isfinite(fps.get<double>()) || fps.get<double>() <= 0 || fps.get<double>() > 1e6)
            r.fail(at(place, "fps"), "must be a positive number");
        clip.fps = fps.get<float>();
        clip.loop = r.optionalBoolean(def, place, "loop");
        clipIndex.emplace(clip.name, static_cast<int>(c->clips_.size()));
        c->clips_.push_back(std::move(clip));
    }

    const json& states = r.array(r.required(doc, top, "states"), statesAt);
    // An animator starts at state index 0, so there must be one.
    if (states.empty()) r.fail(statesAt, "no states; the first one is the entry state");
    for (std::size_t i = 0; i < states.size(); ++i) {
        const Place place = at(statesAt, i);
        const json& def = r.object(states[i], place);
        r.onlyKeys(def, place, {"name", "clip"});
        State s;
        s.name = r.name(r.required(def, place, "name"), at(place, "name"));
        if (s.name == "any")
            r.fail(at(place, "name"), "'any' is kept for transitions from any state");
        // Names here are values in an array rather than object keys, so the duplicate-key check
        // made during loading cannot catch a repeat.
        if (c->stateIndex_.count(s.name))
            r.fail(at(place, "name"), "another state is already named " + inQuotes(s.name));
        const std::string clipName = r.name(r.required(def, place, "clip"), at(place, "clip"));
        auto clip = clipIndex.find(clipName);
        if (clip == clipIndex.end()) r.fail(at(place, "clip"), "no clip " + inQuotes(clipName));
        s.clip = clip->second;
        c->stateIndex_.emplace(s.name, static_cast<int>(c->states_.size()));
        c->states_.push_back(std::move(s));
    }

    if (const json* transitions = Reader::optional(doc, "transitions")) {
        r.array(*transitions, transitionsAt);
        for (std::size_t i = 0; i < transitions->size(); ++i) {
            const Place place = at(transitionsAt, i);
            const json& def = r.object((*transitions)[i], place);
            r.onlyKeys(def, place, {"from", "to", "when", "atEnd", "reenter"});
            Transition t;

            const std::string from = r.name(r.required(def, place, "from"), at(place, "from"));
            // Testing for the word before the lookup hides no state, because the states loop
            // refuses that name.
            if (from == "any") {
                t.from = AnyState;
            } else if (auto s = c->stateIndex(from)) {
                t.from = *s;
            } else {
                r.fail(at(place, "from"), "unknown state " + inQuotes(from));
            }

            const std::string to = r.name(r.required(def, place, "to"), at(place, "to"));
            if (auto s = c->stateIndex(to)) {
                t.to = *s;
            } else {
                r.fail(at(place, "to"),
                       to == "any" ? "a transition cannot go to 'any'" : "unknown state " + inQuotes(to));
            }

            if (const json* when = Reader::optional(def, "when")) {
                const Place whenPlace = at(place, "when");
                r.array(*when, whenPlace);
                for (std::size_t k = 0; k < when->size(); ++k) {
                    const Place condPlace = at(whenPlace, k);
                    const json& cond = r.object((*when)[k], condPlace);
                    r.onlyKeys(cond, condPlace, {"param", "is"});
                    const std::string param =
                        r.name(r.required(cond, condPlace, "param"), at(condPlace, "param"));
                    auto p = c->parameterIndex(param);
                    if (!p) r.fail(condPlace, "unknown parameter " + inQuotes(param));
                    Condition cd;
                    cd.parameter = *p;
                    const json* is = Reader::optional(cond, "is");
                    // A trigger's condition keeps is at its default, which holds() does not read.
                    // A bool must spell it out, so leaving it off is an error rather than a silent
                    // true.
                    if (c->parameters_[*p].type == ParameterType::Trigger) {
                        if (is)
                            r.fail(condPlace, "trigger " + inQuotes(param) +
                                                  " takes no \"is\"; it is met while set");
                    } else {
                        if (!is)
                            r.fail(condPlace, "bool " + inQuotes(param) + " needs \"is\": true or false");
                        cd.is = r.boolean(*is, at(condPlace, "is"));
                    }
                    t.when.push_back(cd);
                }
            }

            t.atEnd = r.optionalBoolean(def, place, "atEnd");
            t.reenter = r.optionalBoolean(def, place, "reenter");
            // A transition from a named state back to itself restarts without this flag;
            // evaluate() skips only any-state transitions into the current state.
            if (t.reenter && t.from != AnyState)
                r.fail(at(place, "reenter"), "only a transition from 'any' can reenter");
            // With no condition and no atEnd, holds() would be true at every evaluation. An empty
            // "when" array counts the same as none.
            if (t.when.empty() && !t.atEnd)
                r.fail(place, "needs conditions in \"when\" or \"atEnd\": true");
            c->transitions_.push_back(std::move(t));
        }
    }

    // Must follow the last push, because the candidate lists are built from the finished states
    // and transitions.
    c->sortCandidates();
    return c;
}

void AnimatorController::sortCandidates() {
    candidates_.assign(states_.size(), {});
    for (std::size_t s = 0; s < states_.size(); ++s) {
        // Pass 0 collects the any-state transitions and pass 1 the state's own. If 0 and 2 leave
        // state A and 1 leaves any state, A gets 1, 0, 2 and every other state gets just 1.
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t i = 0; i < transitions_.size(); ++i) {
                const int from = transitions_[i].from;
                if (pass == 0 ? from == AnyState : from == static_cast<int>(s))
                    candidates_[s].push_back(static_cast<int>(i));
            }
        }
    }
}

AnimatorController::AnimatorController() {
    // Atomic, so controllers built on different threads still get different numbers. Counting
    // starts at 1, and the number is what ties a parameter handle to its controller.
    static std::atomic<std::uint64_t> next{1};
    id_ = next++;
}

std::optional<int> AnimatorController::parameterIndex(std::string_view name) const {
    auto it = parameterIndex_.find(name);
    if (it == parameterIndex_.end()) return std::nullopt;
    return it->second;
}

std::optional<int> AnimatorController::stateIndex(std::string_view name) const {
    auto it = stateIndex_.find(name);
    if (it == stateIndex_.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string> AnimatorController::spriteNames() const {
    std::vector<std::string> names;
    // Views into the frames of clips_, which outlive this call. Names come out in the order they
    // are first met, clip by clip.
    std::set<std::string_view> seen;
    for (const Clip& clip : clips_)
        for (const std::string& frame : clip.frames)
            if (seen.insert(frame).second) names.push_back(frame);
    return names;
}

AnimatorImpl::AnimatorImpl(std::shared_ptr<const AnimatorController> controller, sh::Log& log,
                           std::string ownerName)
    : controller_(std::move(controller)), log_(log), owner_(std::move(ownerName)) {
    // values_ runs parallel to the controller's parameters, so one index serves both. Triggers
    // start unset because their default is false.
    for (const auto& p : controller_->parameters()) values_.push_back(p.defaultValue ? 1 : 0);
}

// Gives an index only when both the name and the kind match, so callers can write to values_
// without a further check.
std::optional<int> AnimatorImpl::lookup(std::string_view name,
                                        AnimatorController::ParameterType type) const {
    using Type = AnimatorController::ParameterType;
    auto index = controller_->parameterIndex(name);
    if (index && controller_->parameters()[*index].type == type) return index;
    // The record is by name alone: asking for a missing name first as a bool and then as a trigger
    // writes one line. It is mutable so that the const getBool can warn too.
    if (warned_.find(name) == warned_.end()) {
        warned_.emplace(name);
        std::string line = "Animator on " + inQuotes(owner_) + ": no " +
                           (type == Type::Bool ? "bool" : "trigger") + " parameter " + inQuotes(name);
        if (index) line += type == Type::Bool ? " (it is a trigger)" : " (it is a bool)";
        log_.write(line);
    }
    return std::nullopt;
}

std::optional<int> AnimatorImpl::lookup(const sh::AnimatorParam& p,
                                        AnimatorController::ParameterType type) const {
    // An index means something only within the controller that issued it, so the ids are compared
    // first. A handle for an unknown name carries -1 and falls through to the lookup by name.
    if (p.controller == controller_->id() && p.index >= 0 && controller_->parameters()[p.index].type == type)
        return p.index;
    // Unknown, of the other kind (both warn as the name does), or another controller's handle.
    return lookup(p.name, type);
}

sh::AnimatorParam AnimatorImpl::param(std::string_view name) const {
    // An unknown name does not warn here; the handle keeps the name so that the first set through
    // it can. Handles work for every animator on the same controller, not just this one.
    sh::AnimatorParam p{std::string(name), -1, controller_->id()};
    if (auto i = controller_->parameterIndex(name)) p.index = *i;
    return p;
}

void AnimatorImpl::setBool(const sh::AnimatorParam& p, bool value) {
    if (auto i = lookup(p, AnimatorController::ParameterType::Bool)) values_[*i] = value ? 1 : 0;
}

void AnimatorImpl::setTrigger(const sh::AnimatorParam& p) {
    // The trigger stays set until a transition that lists it is taken, so setting it twice before
    // then has the effect of setting it once.
    if (auto i = lookup(p, AnimatorController::ParameterType::Trigger)) values_[*i] = 1;
}

void AnimatorImpl::setBool(std::string_view name, bool value) {
    if (auto i = lookup(name, AnimatorController::ParameterType::Bool)) values_[*i] = value ? 1 : 0;
}

bool AnimatorImpl::getBool(std::string_view name) const {
    auto i = lookup(name, AnimatorController::ParameterType::Bool);
    // False also covers an unknown name and a trigger's name.
    return i && values_[*i] != 0;
}

void AnimatorImpl::setTrigger(std::string_view name) {
    if (auto i = lookup(name, AnimatorController::ParameterType::Trigger)) values_[*i] = 1;
}

std::string_view AnimatorImpl::state() const { return controller_->states()[state_].name; }

// Every listed condition must be met, along with the end of the clip if atEnd asks for it.
// Triggers are only read here, so a transition that fails on another condition leaves them set.
bool AnimatorImpl::holds(const AnimatorController::Transition& t) const {
    if (t.atEnd && !clipFinished()) return false;
    for (const auto& cond : t.when) {
        const bool value = values_[cond.parameter] != 0;
        const bool isTrigger =
            controller_->parameters()[cond.parameter].type == AnimatorController::ParameterType::Trigger;
        if (isTrigger ? !value : value != cond.is) return false;
    }
    return true;
}

void AnimatorImpl::evaluate(float dt) {
    const AnimatorController& c = *controller_;
    // The list belongs to the state held on entry. The loop breaks as soon as state_ changes, so
    // the new state's transitions wait for the next call.
    for (int index : c.candidates(state_)) {
        const auto& t = c.transitions()[index];
        // Otherwise an any-state transition on a bool would restart its own target at every
        // evaluation while the bool held. Being skipped, it also leaves its triggers set.
        if (t.from == AnimatorController::AnyState && t.to == state_ && !t.reenter) continue;
        if (!holds(t)) continue;
        // Only the triggers of the transition being taken are used up; others stay set for later
        // evaluations.
        for (const auto& cond : t.when)
            if (c.parameters()[cond.parameter].type == AnimatorController::ParameterType::Trigger)
                values_[cond.parameter] = 0;
        state_ = t.to;
        time_ = 0;
        break;
    }
    // Comes after the transitions, so atEnd judges the time built up by earlier calls, and a state
    // just entered starts its clock with this dt. The guard matters because a single NaN added to
    // time_ would never leave it.
    if (std::isfinite(dt) && dt > 0) time_ += dt;
}

double AnimatorImpl::elapsedFrames() const {
    // At 10 fps, 0.29995 s is 2.9995 frames; the tolerance lifts it to 3.0005 and frame 3 is
    // reached, where a plain floor would give 2. At 0.2998 s the sum is 2.999, still 2.
    return std::floor(time_ * controller_->clipOf(state_).fps + kFrameTolerance);
}

int AnimatorImpl::currentFrame() const {
    const auto& clip = controller_->clipOf(state_);
    const double count = static_cast<double>(clip.frames.size());
    const double elapsed = elapsedFrames();
    // With four frames and six elapsed, a looping clip shows frame 2 and any other holds on its
    // last, frame 3.
    return static_cast<int>(clip.loop ? std::fmod(elapsed, count) : std::min(elapsed, count - 1));
}

std::string_view AnimatorImpl::currentSprite() const {
    // The view refers to text owned by the controller, so it stays valid across state changes for
    // as long as the controller lives.
    return controller_->clipOf(state_).frames[static_cast<std::size_t>(currentFrame())];
}

float AnimatorImpl::stateTime() const { return static_cast<float>(time_); }

bool AnimatorImpl::clipFinished() const {
    // Uses the same tolerance as currentFrame, so both agree on the boundary: four frames at 8 fps
    // end at 0.5 s. time_ does not wrap, so a looping clip stays finished after its first cycle
    // until the state is entered anew.
    return elapsedFrames() >= static_cast<double>(controller_->clipOf(state_).frames.size());
}

std::optional<bool> AnimatorImpl::parameter(std::string_view name) const {
    // Asks the controller directly instead of lookup(), so either kind can be read and an unknown
    // name writes no warning.
    auto i = controller_->parameterIndex(name);
    if (!i) return std::nullopt;
    return values_[*i] != 0;
}

std::vector<std::pair<std::string, bool>> AnimatorImpl::parameterValues() const {
    std::vector<std::pair<std::string, bool>> out;
    const auto& params = controller_->parameters();
    for (std::size_t i = 0; i < params.size(); ++i) out.emplace_back(params[i].name, values_[i] != 0);
    return out;
}

std::unique_ptr<AnimatorImpl> AnimatorImpl::fresh(std::string ownerName) const {
    // The new animator shares the tables but has its own empty warning record, so it can warn
    // again about a name this one has reported. The log is held by reference and must outlive
    // both.
    return std::make_unique<AnimatorImpl>(controller_, log_, std::move(ownerName));
}

}  // namespace sh::engine
