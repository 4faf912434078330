#pragma once
// The running game: one scene at a time, the frame loop, time, physics
// switches, delayed routines, destruction and scene loads.
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio.h"
#include "input.h"
#include "name_map.h"
#include "objects.h"
#include "physics_world.h"
#include "scene_cache.h"
#include "platform/game.h"

namespace sh::engine {

class AnimatorController;
class AnimatorImpl;
/// Originals and their copies, in the order the copies were made.
using CopyMap = std::vector<std::pair<ObjectImpl*, ObjectImpl*>>;

struct Services {
    Preferences* prefs = nullptr;
    Calendar* calendar = nullptr;
    Log* log = nullptr;
    Application* app = nullptr;
    Ads* ads = nullptr;
};

struct RuntimeConfig {
    std::filesystem::path contentDir = SH_CONTENT_DIR;
    float fixedStep = 0.02f;
    float maxStepTime = 0.3333333f;  // scaled time taken per frame at most
    Vec2 screen{1920, 1080};
    /// Empty: contentDir/build.json, whose scene files are relative to contentDir.
    /// Set (tests): this build list, whose scene files are relative to the working
    /// directory, or else to the list's own folder.
    std::filesystem::path buildList;
    /// Scenes kept after their first load so that loading them again is a copy
    /// (the most recently loaded ones); 0 reads every load from its files.
    std::size_t keptScenes = 8;
    /// Trigger pairs that no behaviour on either side hears are left out of
    /// the physics world (false: tested every step, as the equivalence test compares).
    bool declineUnheardTriggers = true;
};

struct TriggerEvent {
    int frame;
    std::string object;
    std::string trigger;
};

struct SceneEvent {
    int frame;
    int index;
    std::string file;
};

/// Animator as game code sees it; records fired triggers for the scenario runner.
class AnimatorProxy final : public Animator {
public:
    AnimatorProxy(Runtime& rt, ObjectImpl& o, std::unique_ptr<AnimatorImpl> impl);
    ~AnimatorProxy() override;
    void setBool(std::string_view name, bool value) override;
    bool getBool(std::string_view name) const override;
    void setTrigger(std::string_view name) override;
    std::string_view state() const override;
    AnimatorParam param(std::string_view name) const override;
    void setBool(const AnimatorParam& p, bool value) override;
    void setTrigger(const AnimatorParam& p) override;
    AnimatorImpl& impl() { return *impl_; }
    /// How many times the trigger has been fired on this animator.
    int firedCount(const std::string& trigger) const {
        auto it = fired_.find(trigger);
        return it == fired_.end() ? 0 : it->second;
    }

private:
    Runtime& rt_;
    ObjectImpl& owner_;
    std::unique_ptr<AnimatorImpl> impl_;
    std::map<std::string, int, std::less<>> fired_;
};

class Runtime final : public Game, public Time, public Scenes, public Physics {
public:
    Runtime(RuntimeConfig config, Services services);
    ~Runtime() override;

    /// Loads now (start-up, tests). Throws LoadError for bad content.
    void loadSceneNow(int buildIndex);
    void loadSceneFileNow(const std::filesystem::path& file, int buildIndex = -1);
    /// Runs one frame of `unscaledSeconds`.
    void frame(float unscaledSeconds);
    /// Tells every active behaviour that the application paused or resumed.
    void applicationPause(bool paused);

    // Game
    Object* find(std::string_view name) override;
    Object* findWithTag(std::string_view tag) override;
    std::vector<Object*> findAllWithTag(std::string_view tag) override;
    Object& instantiate(Object& original, Vec3 position, float rotationDegrees) override;
    void destroy(Object& object, float delay) override;
    SoundClip loadSound(std::string_view name) override;
    void startRoutine(Behaviour& owner, Routine routine) override;
    Time& time() override { return *this; }
    Scenes& scenes() override { return *this; }
    Physics& physics() override { return *this; }
    Input& input() override { return input_; }
    Preferences& prefs() override { return *services_.prefs; }
    Calendar& calendar() override { return *services_.calendar; }
    Log& log() override { return *services_.log; }
    Application& app() override { return *services_.app; }
    Ads& ads() override { return *services_.ads; }

    // Time
    float deltaTime() const override { return float(deltaTime_); }
    float fixedDeltaTime() const override { return config_.fixedStep; }
    float gameTime() const override { return float(gameTime_); }
    float unscaledDeltaTime() const override { return float(unscaledDelta_); }
    float unscaledTime() const override { return float(unscaledTime_); }
    float timeScale() const override { return timeScale_; }
    void setTimeScale(float s) override { timeScale_ = s < 0 ? 0 : s; }

    // Scenes
    void load(int buildIndex) override { pendingLoad_ = buildIndex; }
    int currentIndex() const override { return sceneIndex_; }

    // Physics
    void ignoreLayerCollision(int a, int b, bool ignore) override;
    bool layersCollide(int a, int b) const override;
    void ignoreCollision(Collider& a, Collider& b, bool ignore) override;

    // Engine side
    const RuntimeConfig& config() const { return config_; }
    const std::filesystem::path& contentDir() const { return config_.contentDir; }
    void setScreen(Vec2 px) { config_.screen = px; }
    PhysicsWorld& physicsWorld() { return *physics_; }
    InputState& inputState() { return input_; }
    const std::vector<ObjectImpl*>& objects() const { return order_; }
    ObjectImpl* findObject(const std::string& name, int nth = 1) const;
    int frameCount() const { return frameCount_; }
    const std::string& sceneFile() const { return sceneFile_; }
    bool pendingSceneLoad() const { return pendingLoad_.has_value(); }
    /// Physics steps taken so far, and how far the leftover time reaches into
    /// the next one (0 to 1): a front-end draws between the last two steps.
    long long stepCount() const { return stepCount_; }
    float stepFraction() const { return config_.fixedStep > 0 ? float(accumulator_ / config_.fixedStep) : 0.f; }
    /// The widget each pointer went down on, until it goes up.
    std::map<int, ObjectImpl*>& pressedWidgets() { return pressed_; }

    /// Hook a host runs at the start of every frame (advance the advert SDK, stamp logs).
    std::function<void(int frame, float unscaledSeconds)> onFrameStart;
    /// Hook a host runs when the frame's writes are due on disk: at the end of
    /// every frame (before a pending scene load), before any scene load, and
    /// when the application pauses. Must not touch the scene.
    std::function<void()> onCommit;
    AudioOut* audioOut() const { return audioOut_; }
    void setAudioOut(AudioOut* out) { audioOut_ = out; }

    void recordSound(SoundEvent e) { sounds_.push_back(std::move(e)); }
    void recordTrigger(TriggerEvent e) { triggers_.push_back(std::move(e)); }
    const std::vector<SoundEvent>& sounds() const { return sounds_; }
    const std::vector<TriggerEvent>& triggers() const { return triggers_; }
    const std::vector<SceneEvent>& sceneEvents() const { return sceneEvents_; }

    // Building scenes (the loader).
    ObjectImpl& newObject(bool asTemplate);
    void addToPhysics(ObjectImpl& o) { physics_->create(o); }
    /// The controller in content/`file`, read once per runtime. With `orNull`,
    /// null instead of an error when no such file is there.
    std::shared_ptr<const AnimatorController> controller(const std::string& file, bool orNull = false);
    bool keepsController(const std::string& file) const { return controllers_.count(file) != 0; }
    ObjectImpl& prefabTemplate(const std::string& file);
    /// The loader read this content file, these bytes, while building the scene.
    void noteSource(const std::filesystem::path& file, std::string bytes);
    /// Whether content/sprites/NAME.png, or a sound of that name, exists;
    /// asked once per name in a load from the files.
    bool hasSprite(const std::string& name);
    bool hasSound(const std::string& name);
    void activeChanged(ObjectImpl& o);
    /// An object gained a behaviour: the passes are made again.
    void behavioursChanged() { passesDirty_ = true; }
    /// An object changed parent: which moving bodies stand alone is asked again.
    void treeChanged() { treesChanged_ = true; }
    /// Calls a bound operation, as a button or the scenario runner does.
    bool call(ObjectImpl& target, const std::string& className, const std::string& op, int arg);

private:
    struct RoutineSlot {
        Routine routine;
        ObjectImpl* owner;
        double resumeAt;
    };
    struct TimedDestroy {
        ObjectImpl* object;
        double at;
    };

    void clearScene();
    void startPending();
    void startOne(ObjectImpl& o, ObjectImpl::Slot& s);
    /// A behaviour pass's visit: one behaviour whose class has the pass's
    /// hook, or (behaviour null) every slot of an object some of whose
    /// behaviours wait for their start.
    struct PassEntry {
        ObjectImpl* object;
        Behaviour* behaviour;
    };
    template <class F>
    void eachBehaviour(const std::vector<ObjectImpl*>& objects, F&& f);
    template <class F>
    void visitSlots(ObjectImpl& o, F& f);
    template <class F>
    void eachHooked(const std::vector<PassEntry>& entries, F&& f);
    /// One of the pass lists below, made again first if the scene changed.
    template <class List>
    const List& pass(List& list);
    void clearPasses();
    void rebuildPasses();
    void fixedStep();
    void syncFromBodies(ObjectImpl& o);
    void dispatchContacts(bool withStay);
    /// Tells both sides' behaviours of one contact report.
    template <ContactEvent::Kind K>
    void tell(const ContactEvent& e);
    void runRoutines();
    void removeDestroyed();
    void markDestroyed(ObjectImpl& o);
    ObjectImpl& cloneTree(ObjectImpl& src, ObjectImpl* parent, CopyMap& map);

    RuntimeConfig config_;
    Services services_;
    InputState input_;
    AudioOut* audioOut_ = nullptr;

    // The scene.
    std::unique_ptr<PhysicsWorld> physics_;
    std::vector<std::unique_ptr<ObjectImpl>> store_;  // every object of the scene, templates and removed ones too
    std::vector<ObjectImpl*> order_;                   // live scene objects, in scene order
    // What each pass visits, in scene order (see rebuildPasses): the
    // behaviour passes read one array instead of each object's slots.
    std::vector<PassEntry> fixedPass_, updatePass_, latePass_;
    std::vector<ObjectImpl*> startPass_, animatorPass_;
    // Objects with a body the simulation moves, with that body: a step reads
    // them from one array instead of through each object's body wrapper.
    struct MovingBody {
        ObjectImpl* object;
        b2Body* body;
        bool alone;  // no parent and no children: the copy reads nothing else of the object
    };
    std::vector<MovingBody> moving_;
    bool treesChanged_ = false;  // some object changed parent since `alone` was set
    bool passesDirty_ = true;
    bool startedSinceLists_ = false;  // a slot started since the lists were made
    std::vector<ObjectImpl*> movedRoots_;  // roots of the trees a step moved
    // The contact reports being told, one buffer per depth of dispatchContacts,
    // kept from step to step.
    std::deque<std::vector<ContactEvent>> eventBuffers_;
    std::size_t eventDepth_ = 0;
    std::map<std::string, ObjectImpl*> templates_;
    std::map<std::string, std::shared_ptr<const AnimatorController>> controllers_;
    std::vector<RoutineSlot> routines_;
    std::vector<TimedDestroy> timedDestroys_;
    int nextId_ = 1;
    int sceneIndex_ = -1;
    std::string sceneFile_;
    std::optional<int> pendingLoad_;
    bool building_ = false;
    bool removing_ = false;
    bool destroyedPending_ = false;  // some object awaits removal at the end of the frame
    std::map<int, ObjectImpl*> pressed_;
    SceneCache sceneCache_;
    std::filesystem::path buildListFile_;  // the build list last parsed, its bytes and its scenes
    std::string buildListBytes_;
    std::map<int, std::string> buildList_;
    std::vector<std::pair<std::filesystem::path, std::string>> sources_;  // files read by the load in progress
    NameMap<bool> spritesFound_, soundsFound_;  // in the load in progress: whether each name was found
    bool spritesListed_ = false, spritesComplete_ = false;  // content/sprites listed in this load, and read whole
    NameMap<bool> spritePngs_;  // its NAME.png files by NAME, and whether each is a regular file
    bool recordSources_ = false;

    // Time.
    double gameTime_ = 0, unscaledTime_ = 0, deltaTime_ = 0, unscaledDelta_ = 0, accumulator_ = 0;
    float timeScale_ = 1;
    int frameCount_ = 0;
    long long stepCount_ = 0;

    std::vector<SoundEvent> sounds_;
    std::vector<TriggerEvent> triggers_;
    std::vector<SceneEvent> sceneEvents_;
};

}  // namespace sh::engine
