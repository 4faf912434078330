#pragma once
// Animation state machines: the controller asset (states, clips, transitions
// over named parameters) and the per-object animator that runs one.
#include <filesystem>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content_json.h"
#include "name_map.h"
#include "platform/components.h"
#include "platform/services.h"

namespace sh::engine {

/// A parsed controller asset. Immutable after load and shared by every
/// animator that uses it. The file format is described in docs/animation.md.
class AnimatorController {
public:
    enum class ParameterType { Bool, Trigger };

    struct Parameter {
        std::string name;
        ParameterType type = ParameterType::Bool;
        bool defaultValue = false;  // always false for a trigger
        bool operator==(const Parameter&) const = default;
    };

    struct Clip {
        std::string name;
        std::vector<std::string> frames;  // sprite names, never empty
        float fps = 0;                    // always > 0
        bool loop = false;
        float duration() const { return static_cast<float>(frames.size()) / fps; }
        bool operator==(const Clip&) const = default;
    };

    struct State {
        std::string name;
        int clip = 0;  // index into clips()
        bool operator==(const State&) const = default;
    };

    struct Condition {
        int parameter = 0;  // index into parameters()
        bool is = true;     // ignored for a trigger: met while it is set
        bool operator==(const Condition&) const = default;
    };

    static constexpr int AnyState = -1;

    struct Transition {
        int from = AnyState;  // index into states(), or AnyState
        int to = 0;
        std::vector<Condition> when;
        bool atEnd = false;
        bool reenter = false;  // only for AnyState transitions
        bool operator==(const Transition&) const = default;
    };

    /// Reads and checks a controller file; throws LoadError naming the file and
    /// the place of the first problem.
    static std::shared_ptr<const AnimatorController> load(const std::filesystem::path& file);
    /// Checks an already parsed document. Keys that appear twice in one object
    /// can only be caught by load(), which sees the text.
    static std::shared_ptr<const AnimatorController> parse(const ContentJson& doc,
                                                           const std::string& fileNameForErrors);
    /// The controller straight from a file's text, with no document built:
    /// what parse() gives for text it takes, or null for anything it does
    /// not take (or that this quick reading leaves to it: escapes, the parts
    /// out of their usual order, a key twice), whose problem parse() names.
    static std::shared_ptr<const AnimatorController> fromText(std::string_view text);

    /// The same parameters, clips, states and transitions.
    bool sameRules(const AnimatorController& other) const {
        return parameters_ == other.parameters_ && clips_ == other.clips_ && states_ == other.states_ &&
               transitions_ == other.transitions_;
    }

    const std::vector<Parameter>& parameters() const { return parameters_; }
    const std::vector<Clip>& clips() const { return clips_; }
    /// The first state is the entry state.
    const std::vector<State>& states() const { return states_; }
    const std::vector<Transition>& transitions() const { return transitions_; }

    std::optional<int> parameterIndex(std::string_view name) const;
    /// This controller's own number, never given to another one in the run.
    std::uint64_t id() const { return id_; }
    std::optional<int> stateIndex(std::string_view name) const;
    const Clip& clipOf(int state) const { return clips_[states_[state].clip]; }
    /// Transitions to try while in `state`, in order: any-state ones first,
    /// then the state's own, each group in file order.
    const std::vector<int>& candidates(int state) const { return candidates_[state]; }

    /// Every sprite that a frame names, each once, for the asset validator.
    std::vector<std::string> spriteNames() const;

private:
    AnimatorController();
    /// Fills candidates_ once the states and transitions are read.
    void sortCandidates();

    std::uint64_t id_;
    std::vector<Parameter> parameters_;
    std::vector<Clip> clips_;
    std::vector<State> states_;
    std::vector<Transition> transitions_;
    std::vector<std::vector<int>> candidates_;
    /// Looked up by name on every setBool and setTrigger: hashed.
    NameMap<int> parameterIndex_;
    std::map<std::string, int, std::less<>> stateIndex_;
};

/// Runs one controller for one object.
class AnimatorImpl final : public sh::Animator {
public:
    /// Starts in the entry state with every parameter at its default.
    AnimatorImpl(std::shared_ptr<const AnimatorController> controller, sh::Log& log,
                 std::string ownerName);
    // A copy of an object gets a fresh animator (see fresh()), not this one's state.
    AnimatorImpl(const AnimatorImpl&) = delete;
    AnimatorImpl& operator=(const AnimatorImpl&) = delete;

    // An unknown name, or a parameter of the other kind, writes one warning
    // per name to the log and changes nothing.
    void setBool(std::string_view name, bool value) override;
    bool getBool(std::string_view name) const override;
    void setTrigger(std::string_view name) override;
    std::string_view state() const override;
    sh::AnimatorParam param(std::string_view name) const override;
    void setBool(const sh::AnimatorParam& p, bool value) override;
    void setTrigger(const sh::AnimatorParam& p) override;

    /// Once per frame after the every-frame steps, with the scaled frame
    /// duration: takes at most one transition, then advances the clip by dt.
    /// At dt 0 (paused) transitions are still taken but the clip stands still.
    void evaluate(float dt);

    /// The sprite of the current frame, for drawing.
    std::string_view currentSprite() const;
    int currentFrame() const;
    /// Seconds spent in the current state; keeps growing after the clip ends.
    float stateTime() const;
    /// The clip has played to its end (a looping one: at least one cycle).
    bool clipFinished() const;

    /// A bool's value or whether a trigger is set; nothing for an unknown name.
    std::optional<bool> parameter(std::string_view name) const;
    /// Every parameter with its value (triggers: whether set), in name order.
    std::vector<std::pair<std::string, bool>> parameterValues() const;

    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
    const std::string& ownerName() const { return owner_; }
    /// A new animator on the same controller and log, at its defaults.
    std::unique_ptr<AnimatorImpl> fresh(std::string ownerName) const;

private:
    std::optional<int> lookup(std::string_view name, AnimatorController::ParameterType type) const;
    std::optional<int> lookup(const sh::AnimatorParam& p, AnimatorController::ParameterType type) const;
    bool holds(const AnimatorController::Transition& t) const;
    double elapsedFrames() const;

    std::shared_ptr<const AnimatorController> controller_;
    sh::Log& log_;
    std::string owner_;
    std::vector<char> values_;  // per parameter: the bool, or whether the trigger is set
    int state_ = 0;
    double time_ = 0;
    mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace sh::engine
