#include "runtime.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "animator.h"
#include "load_error.h"
#include "platform/registry.h"
#include "scene_loader.h"
#include "shared_parses.h"
#include "ui.h"

namespace sh::engine {

namespace {
constexpr float kRadToDeg = float(180.0 / 3.14159265358979323846);
// Frame durations arrive as floats (0.02 s is 0.0199999996), so game time
// drifts just below whole multiples; a wait of 0.5 s must still end after 25 frames of 0.02 s.
constexpr double kWaitSlack = 1e-6;
}

// ---- animator proxy -------------------------------------------------------

AnimatorProxy::AnimatorProxy(Runtime& rt, ObjectImpl& o, std::unique_ptr<AnimatorImpl> impl)
    : rt_(rt), owner_(o), impl_(std::move(impl)) {}
AnimatorProxy::~AnimatorProxy() = default;
void AnimatorProxy::setBool(std::string_view name, bool value) { impl_->setBool(name, value); }
bool AnimatorProxy::getBool(std::string_view name) const { return impl_->getBool(name); }
void AnimatorProxy::setTrigger(std::string_view name) {
    rt_.recordTrigger({rt_.frameCount(), owner_.name(), std::string(name)});
    ++fired_[std::string(name)];
    impl_->setTrigger(name);
}
std::string_view AnimatorProxy::state() const { return impl_->state(); }
AnimatorParam AnimatorProxy::param(std::string_view name) const { return impl_->param(name); }
void AnimatorProxy::setBool(const AnimatorParam& p, bool value) { impl_->setBool(p, value); }
void AnimatorProxy::setTrigger(const AnimatorParam& p) {
    rt_.recordTrigger({rt_.frameCount(), owner_.name(), p.name});
    ++fired_[p.name];
    impl_->setTrigger(p);
}

// ---- life cycle -----------------------------------------------------------

Runtime::Runtime(RuntimeConfig config, Services services)
    : config_(std::move(config)),
      services_(services),
      physics_(std::make_unique<PhysicsWorld>(config_.declineUnheardTriggers)),
      sceneCache_(config_.keptScenes) {}

Runtime::~Runtime() {
    clearScene();
    sceneCache_.clear();
}

void Runtime::noteSource(const std::filesystem::path& file, std::string bytes) {
    if (recordSources_) sources_.emplace_back(file, std::move(bytes));
}

bool Runtime::hasSprite(const std::string& name) {
    if (const auto known = spritesFound_.find(name); known != spritesFound_.end()) return known->second;
    if (!spritesListed_) {
        // One listing of the folder instead of a file-system lookup per sprite.
        spritesListed_ = true;
        spritePngs_.clear();
        const std::string dir = (config_.contentDir / "sprites").string();
        if (DIR* d = ::opendir(dir.c_str())) {
            errno = 0;
            while (const dirent* f = ::readdir(d)) {
                const std::string_view file = f->d_name;
                if (file.size() >= 4 && file.substr(file.size() - 4) == ".png")
                    spritePngs_.emplace(file.substr(0, file.size() - 4), f->d_type == DT_REG);
            }
            spritesComplete_ = errno == 0;
            ::closedir(d);
        } else {
            spritesComplete_ = false;
        }
    }
    const bool inFolder = name.find('/') == std::string::npos;
    const auto listed = inFolder && name.find("..") == std::string::npos ? spritePngs_.find(name) : spritePngs_.end();
    bool found;
    if (listed != spritePngs_.end() && listed->second) found = true;  // a regular file
    else if (listed == spritePngs_.end() && spritesComplete_ && !name.empty() && inFolder)
        found = false;  // not in the folder
    else
        found = assetExists(config_.contentDir, "sprites", name, ".png");  // a link, a subfolder: ask
    spritesFound_.emplace(name, found);
    return found;
}

bool Runtime::hasSound(const std::string& name) {
    if (const auto known = soundsFound_.find(name); known != soundsFound_.end()) return known->second;
    const bool found = !soundFile(config_.contentDir, name).empty();
    soundsFound_.emplace(name, found);
    return found;
}

void Runtime::clearScene() {
    pressed_.clear();
    routines_.clear();  // routines first: their frames refer to behaviours
    timedDestroys_.clear();
    order_.clear();
    passesDirty_ = true;
    clearPasses();
    templates_.clear();
    // Bodies go with the world, so no contact reports reach dying behaviours.
    physics_.reset();
    store_.clear();
    physics_ = std::make_unique<PhysicsWorld>(config_.declineUnheardTriggers);
    accumulator_ = 0;
    destroyedPending_ = false;
}

void Runtime::loadSceneNow(int buildIndex) {
    const bool named = !config_.buildList.empty();
    const std::filesystem::path listFile = named ? config_.buildList : config_.contentDir / "build.json";
    // Read on every load, parsed again only when its bytes change.
    std::string bytes;
    if (!readFileBytes(listFile, bytes)) {
        buildList_ = readBuildListFile(listFile);  // names what is wrong with it
        buildListFile_ = listFile;
        buildListBytes_.clear();
    } else if (bytes != buildListBytes_ || listFile != buildListFile_) {
        buildList_ = readBuildListText(listFile, bytes);
        buildListFile_ = listFile;
        buildListBytes_ = std::move(bytes);
    }
    const auto& list = buildList_;
    auto it = list.find(buildIndex);
    if (it == list.end())
        throw LoadError(listFile.string(), "", "no scene with build index " + std::to_string(buildIndex));
    std::filesystem::path scene = it->second;
    if (!named) scene = config_.contentDir / scene;
    else if (!std::filesystem::exists(scene)) scene = listFile.parent_path() / scene;
    loadSceneFileNow(scene, buildIndex);
}

void Runtime::loadSceneFileNow(const std::filesystem::path& file, int buildIndex) {
    if (onCommit) onCommit();
    clearScene();
    sceneIndex_ = buildIndex;
    sceneFile_ = file.string();
    building_ = true;
    try {
        if (!sceneCache_.restore(*this, sceneFile_, templates_)) {
            sources_.clear();
            spritesFound_.clear();  // a file added or removed since the last load counts
            soundsFound_.clear();
            spritesListed_ = false;
            recordSources_ = true;
            loadSceneFile(*this, file);
            recordSources_ = false;
            sceneCache_.keep(*this, sceneFile_, sources_, store_, templates_);
        }
    } catch (...) {
        building_ = false;
        recordSources_ = false;
        clearScene();
        throw;
    }
    building_ = false;
    sceneEvents_.push_back({frameCount_, buildIndex, sceneFile_});
}

ObjectImpl& Runtime::newObject(bool asTemplate) {
    passesDirty_ = true;
    store_.push_back(std::make_unique<ObjectImpl>(*this, nextId_++));
    ObjectImpl& o = *store_.back();
    o.isTemplate = asTemplate;
    if (!asTemplate) order_.push_back(&o);
    return o;
}

std::shared_ptr<const AnimatorController> Runtime::controller(const std::string& file, bool orNull) {
    if (auto kept = controllers_.find(file); kept != controllers_.end()) return kept->second;
    auto loaded = orNull ? sharedControllerIfThere(config_.contentDir / file) : sharedController(config_.contentDir / file);
    if (!loaded) return nullptr;
    // Checked once per controller in each runtime, not once per object that uses it.
    for (const auto& s : loaded->spriteNames())
        if (!hasSprite(s))
            throw LoadError((config_.contentDir / file).string(), "", "no sprite '" + s + "' in content/sprites");
    return controllers_[file] = loaded;
}

ObjectImpl& Runtime::prefabTemplate(const std::string& file) {
    auto it = templates_.find(file);
    if (it != templates_.end()) return *it->second;
    ObjectImpl& root = loadPrefabTemplate(*this, file);
    templates_[file] = &root;
    return root;
}

// ---- frame ----------------------------------------------------------------

void Runtime::clearPasses() {
    for (auto* list : {&fixedPass_, &updatePass_, &latePass_}) list->clear();
    startPass_.clear();
    animatorPass_.clear();
    moving_.clear();
}

void Runtime::rebuildPasses() {
    // A behaviour pass calls, in scene order, each started behaviour whose
    // class overrides its hook (the others' visits would call nothing); an
    // object with a slot not yet started is visited whole, to start it.
    // Slots never go back to unstarted, and new objects and behaviours mark
    // the lists for rebuilding, as does a start.
    clearPasses();
    const std::pair<std::vector<PassEntry>*, unsigned> hooked[] = {
        {&fixedPass_, HookFixedUpdate}, {&updatePass_, HookUpdate}, {&latePass_, HookLateUpdate}};
    for (ObjectImpl* o : order_) {
        bool waiting = false;
        for (const auto& slot : o->behaviours_) waiting |= !slot.started;
        for (auto [list, hook] : hooked) {
            if (waiting) {
                list->push_back({o, nullptr});
                continue;
            }
            for (const auto& slot : o->behaviours_)
                if (slot.hooks & hook) list->push_back({o, slot.b.get()});
        }
        if (waiting || (o->audio_ && o->audio_->playOnStart)) startPass_.push_back(o);
        if (o->animator_) animatorPass_.push_back(o);
        // Bodies are made with their objects (which mark the lists) and keep their type.
        // (A body goes only with its object's removal, which marks the lists too.)
        if (o->body_ && o->body_->b2 && o->body_->b2->GetType() != b2_staticBody)
            moving_.push_back({o, o->body_->b2, !o->parent_ && o->children_.empty()});
    }
    passesDirty_ = false;
    treesChanged_ = false;
    startedSinceLists_ = false;
}

template <class List>
const List& Runtime::pass(List& list) {
    if (passesDirty_) rebuildPasses();
    return list;
}

template <class F>
void Runtime::visitSlots(ObjectImpl& o, F& f) {
    if (o.destroyed && !o.activeInHierarchy()) return;
    for (std::size_t j = 0; j < o.behaviours_.size(); ++j) {
        if (!o.activeInHierarchy()) break;
        auto& slot = o.behaviours_[j];
        if (!slot.b->enabled()) continue;
        if (!slot.started) {
            startOne(o, slot);
            if (!o.activeInHierarchy() || !slot.b->enabled()) continue;
        }
        f(*slot.b);
    }
}

template <class F>
void Runtime::eachBehaviour(const std::vector<ObjectImpl*>& objects, F&& f) {
    const std::size_t n = objects.size();  // copies made during the stage wait for the next one
    for (std::size_t i = 0; i < n; ++i) {
        ObjectImpl* o = objects[i];
        if (o->behaviours_.empty()) continue;  // most objects: skip the climb through the parents
        visitSlots(*o, f);
    }
}

template <class F>
void Runtime::eachHooked(const std::vector<PassEntry>& entries, F&& f) {
    const std::size_t n = entries.size();  // copies made during the stage wait for the next one
    for (std::size_t i = 0; i < n; ++i) {
        const PassEntry& e = entries[i];
        // The object, the behaviour, and the object's body and placement (what
        // hooks read most) lie apart: fetched a few entries ahead, the misses overlap.
        if (i + 8 < n) {
            const PassEntry& ahead = entries[i + 8];
            __builtin_prefetch(ahead.object);
            __builtin_prefetch(ahead.behaviour);
            __builtin_prefetch(&ahead.object->body_);
            __builtin_prefetch(&ahead.object->local_);
        }
        if (!e.behaviour) {
            visitSlots(*e.object, f);
            continue;
        }
        // (Asked before each call: an earlier behaviour may have turned the object off.)
        if (!e.object->activeInHierarchy() || !e.behaviour->enabled()) continue;
        f(*e.behaviour);
    }
}

void Runtime::startOne(ObjectImpl& o, ObjectImpl::Slot& s) {
    s.started = true;
    o.slotsChanged();
    startedSinceLists_ = true;
    s.b->onStart();
}

namespace {
// Whether a start pass has anything to do for the object, asked before the
// dearer climb through its parents.
bool waitsForStart(const ObjectImpl& o) {
    if (o.audio_ && o.audio_->playOnStart) return true;
    for (const auto& slot : o.behaviours_)
        if (!slot.started && slot.b->enabled()) return true;
    return false;
}
}  // namespace

void Runtime::startPending() {
    const std::vector<ObjectImpl*>& objects = pass(startPass_);
    const std::size_t n = objects.size();
    for (std::size_t i = 0; i < n; ++i) {
        ObjectImpl* o = objects[i];
        if (!waitsForStart(*o) || !o->activeInHierarchy()) continue;
        if (o->audio_ && o->audio_->playOnStart) {
            o->audio_->playOnStart = false;
            o->audio_->play();
        }
        for (std::size_t j = 0; j < o->behaviours_.size(); ++j) {
            auto& slot = o->behaviours_[j];
            if (!slot.started && slot.b->enabled() && o->activeInHierarchy()) startOne(*o, slot);
        }
    }
    // Objects that waited only for their starts would now be visited for nothing.
    if (startedSinceLists_) passesDirty_ = true;
}

void Runtime::frame(float unscaledSeconds) {
    ++frameCount_;
    unscaledDelta_ = std::max(0.0f, unscaledSeconds);
    unscaledTime_ += unscaledDelta_;
    deltaTime_ = std::min<double>(double(unscaledDelta_) * timeScale_, config_.maxStepTime);
    gameTime_ += deltaTime_;
    if (onFrameStart) onFrameStart(frameCount_, unscaledSeconds);

    // 1. Input, and the widgets' bindings, before anything else of the frame.
    input_.beginFrame();
    dispatchPointers(*this, input_.frameEvents());
    // 2. Starts.
    startPending();
    // 3. Physics steps.
    accumulator_ += deltaTime_;
    const double step = config_.fixedStep;
    while (step > 0 && accumulator_ + 1e-9 >= step) {
        accumulator_ -= step;
        fixedStep();
    }
    // 4. Every-frame hooks.
    eachHooked(pass(updatePass_), [](Behaviour& b) { b.update(); });
    // 5. Animators.
    const std::vector<ObjectImpl*>& animated = pass(animatorPass_);
    for (std::size_t i = 0, n = animated.size(); i < n; ++i) {
        ObjectImpl* o = animated[i];
        if (o->animator_ && o->activeInHierarchy()) o->animator_->impl().evaluate(float(deltaTime_));
    }
    // 6. Delayed routines.
    if (timeScale_ > 0) runRoutines();
    // 7. After-update hooks.
    eachHooked(pass(latePass_), [](Behaviour& b) { b.lateUpdate(); });
    // 8. Removals.
    for (auto& t : timedDestroys_)
        if (t.object && gameTime_ + kWaitSlack >= t.at) {
            markDestroyed(*t.object);
            t.object = nullptr;
        }
    std::erase_if(timedDestroys_, [](const TimedDestroy& t) { return t.object == nullptr; });
    removeDestroyed();
    // 9. The frame's store writes, as one save.
    if (onCommit) onCommit();
    // 10. Scene load.
    if (pendingLoad_) {
        const int index = *pendingLoad_;
        pendingLoad_.reset();
        try {
            loadSceneNow(index);
        } catch (const LoadError& e) {
            log().write(std::string("Scene load failed: ") + e.what());
        }
    }
}

void Runtime::fixedStep() {
    ++stepCount_;
    eachHooked(pass(fixedPass_), [](Behaviour& b) { b.fixedUpdate(); });
    physics_->step(config_.fixedStep);
    // Only trees that hold a moving body can change: mark their roots, then
    // walk them in scene order.
    movedRoots_.clear();
    if (passesDirty_) rebuildPasses();
    if (treesChanged_) {
        for (MovingBody& m : moving_) m.alone = !m.object->parent_ && m.object->children_.empty();
        treesChanged_ = false;
    }
    for (const MovingBody& m : moving_) {
        ObjectImpl* o = m.object;
        if (m.alone) {
            // The common case, a body on its own: no other placement depends
            // on its own, so it takes the body's at once.
            if (!m.body->IsEnabled()) continue;
            const b2Vec2 p = m.body->GetPosition();
            o->local_.position = {p.x, p.y, o->local_.position.z};
            o->local_.rotation = m.body->GetAngle() * kRadToDeg;
            continue;
        }
        ObjectImpl* root = o;
        while (root->parent_) root = root->parent_;
        if (root->syncStep == stepCount_) continue;
        root->syncStep = stepCount_;
        movedRoots_.push_back(root);
    }
    // Scene order is the order of creation, which ids follow; the roots come
    // in it already unless a tree was re-parented.
    const auto byId = [](const ObjectImpl* a, const ObjectImpl* b) { return a->id() < b->id(); };
    if (!std::is_sorted(movedRoots_.begin(), movedRoots_.end(), byId)) std::sort(movedRoots_.begin(), movedRoots_.end(), byId);
    for (ObjectImpl* root : movedRoots_)
        // (Only scene objects: a removed object stays out, as a template does.)
        if (!root->isTemplate && (!root->destroyed || std::find(order_.begin(), order_.end(), root) != order_.end()))
            syncFromBodies(*root);
    dispatchContacts(true);
}

namespace {
// Transforms follow moving bodies; a static body (a collider without a body of
// its own) under a parent that the simulation moved is carried along with it.
void syncTree(ObjectImpl& o, bool parentMoved) {
    bool moved = parentMoved;
    BodyImpl* b = o.body_ ? &*o.body_ : nullptr;
    if (b && b->b2 && b->b2->IsEnabled()) {
        if (b->type_ != BodyType::Static) {
            const b2Vec2 p = b->b2->GetPosition();
            const float angle = b->b2->GetAngle() * kRadToDeg;
            const Placement before = o.local_;
            o.setWorldFromBody({p.x, p.y, o.world().position.z}, angle);
            moved |= !(o.local_.position == before.position) || o.local_.rotation != before.rotation;
        } else if (parentMoved) {
            const Placement w = o.world();
            b->b2->SetTransform(b2Vec2(w.position.x, w.position.y), w.rotation / kRadToDeg);
        }
    }
    for (auto* c : o.children_) syncTree(*c, moved);
}
}  // namespace

void Runtime::syncFromBodies(ObjectImpl& o) { syncTree(o, false); }

namespace {
template <ContactEvent::Kind K>
void hear(Behaviour& b, bool trigger, const Contact& c) {
    if constexpr (K == ContactEvent::Begin) trigger ? b.onTriggerEnter(c) : b.onContactBegin(c);
    else if constexpr (K == ContactEvent::Stay) trigger ? b.onTriggerStay(c) : b.onContactStay(c);
    else trigger ? b.onTriggerExit(c) : b.onContactEnd(c);
}
}  // namespace

template <ContactEvent::Kind K>
void Runtime::tell(const ContactEvent& e) {
    // The kind is a template argument: the many stays of a step take no branch on it.
    for (int side = 0; side < 2; ++side) {
        ObjectImpl& o = side == 0 ? *e.objectA : *e.objectB;
        if (K == ContactEvent::Stay && !(o.hooks_ & (e.trigger ? HookTriggerStay : HookContactStay)))
            continue;  // a stay would call nothing here
        if (o.behaviours_.empty() || !o.activeInHierarchy()) continue;  // no one to tell
        if (removing_ && o.destroyed) continue;  // only survivors hear a removal
        const Contact c = side == 0 ? Contact{*e.objectB, *e.b, e.bodyB} : Contact{*e.objectA, *e.a, e.bodyA};
        if (Behaviour* only = o.sole_) {  // most objects: one behaviour, started
            if (only->enabled()) hear<K>(*only, e.trigger, c);
            continue;
        }
        for (std::size_t j = 0; j < o.behaviours_.size(); ++j) {
            auto& slot = o.behaviours_[j];
            // (Asked again after each call: a handler may turn its object off.)
            if (!slot.started || !slot.b->enabled() || (j > 0 && !o.activeInHierarchy())) continue;
            hear<K>(*slot.b, e.trigger, c);
        }
    }
}

void Runtime::dispatchContacts(bool withStay) {
    // A handler may report contacts again (turning an object off ends its
    // pairs), so each depth of the walk keeps its own buffer.
    if (eventDepth_ == eventBuffers_.size()) eventBuffers_.emplace_back();
    std::vector<ContactEvent>& events = eventBuffers_[eventDepth_];
    struct Depth {
        std::size_t& d;
        ~Depth() { --d; }
    } depth{++eventDepth_};
    // The stays are told straight from the touching pairs, after the begins and ends.
    struct Stays {
        PhysicsWorld* world;
        bool walked = false;
        ~Stays() {
            if (world) world->endStays(walked);
        }
    } stays{withStay ? physics_.get() : nullptr};
    physics_->takeEvents(events, withStay);
    for (const ContactEvent& e : events) {
        switch (e.kind) {
            case ContactEvent::Begin: tell<ContactEvent::Begin>(e); break;
            case ContactEvent::Stay: tell<ContactEvent::Stay>(e); break;
            case ContactEvent::End: tell<ContactEvent::End>(e); break;
        }
    }
    if (!withStay) return;
    physics_->eachStay([this](const ContactEvent& e) { tell<ContactEvent::Stay>(e); });
    stays.walked = true;
}

void Runtime::activeChanged(ObjectImpl& root) {
    if (building_) return;
    std::function<void(ObjectImpl&)> apply = [&](ObjectImpl& o) {
        physics_->setEnabled(o, o.activeInHierarchy() && !o.destroyed);
        for (auto* c : o.children_) apply(*c);
    };
    apply(root);
    if (root.activeInHierarchy()) root.teleportBodies();
    dispatchContacts(false);
}

void Runtime::applicationPause(bool paused) {
    eachBehaviour(order_, [paused](Behaviour& b) { b.onApplicationPause(paused); });
    // A paused app may be killed without another frame.
    if (paused && onCommit) onCommit();
}

// ---- routines and removal ---------------------------------------------------

void Runtime::startRoutine(Behaviour& owner, Routine r) {
    if (r.done()) return;
    routines_.push_back({std::move(r), static_cast<ObjectImpl*>(&owner.object()), gameTime_});
    routines_.back().resumeAt = gameTime_ + routines_.back().routine.pendingWait();
}

void Runtime::runRoutines() {
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        auto& slot = routines_[i];
        if (slot.routine.done() || slot.owner->destroyed) continue;
        if (gameTime_ + kWaitSlack < slot.resumeAt) continue;
        slot.routine.resume();
        // The routine may have started others: index again.
        auto& s = routines_[i];
        if (!s.routine.done()) s.resumeAt = gameTime_ + s.routine.pendingWait();
    }
    std::erase_if(routines_, [](const RoutineSlot& s) { return s.routine.done(); });
}

void Runtime::destroy(Object& obj, float delay) {
    auto& o = static_cast<ObjectImpl&>(obj);
    if (o.isTemplate || o.destroyed) return;
    if (delay > 0) timedDestroys_.push_back({&o, gameTime_ + delay});
    else markDestroyed(o);
}

void Runtime::markDestroyed(ObjectImpl& o) {
    if (o.destroyed) return;
    o.destroyed = true;
    destroyedPending_ = true;
    for (auto* c : o.children_) markDestroyed(*c);
}

void Runtime::removeDestroyed() {
    if (!destroyedPending_) return;
    // Bodies first, so survivors hear their contacts end while both sides exist.
    for (auto* o : order_)
        if (o->destroyed) physics_->destroy(*o);
    removing_ = true;
    dispatchContacts(false);
    removing_ = false;
    std::erase_if(routines_, [](const RoutineSlot& s) { return s.owner->destroyed; });
    for (auto& t : timedDestroys_)
        if (t.object && t.object->destroyed) t.object = nullptr;
    std::erase_if(timedDestroys_, [](const TimedDestroy& t) { return t.object == nullptr; });
    for (auto* o : order_) {
        if (!o->destroyed) continue;
        if (o->parent_ && !o->parent_->destroyed) {
            auto& sib = o->parent_->children_;
            sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
            o->parent_ = nullptr;
        }
    }
    // The objects stay in store_ until the scene goes, so references to them stay safe.
    std::erase_if(order_, [](ObjectImpl* o) { return o->destroyed; });
    passesDirty_ = true;
    destroyedPending_ = false;  // the objects marked while contacts ended went too
}

// ---- lookups ----------------------------------------------------------------

Object* Runtime::find(std::string_view name) {
    for (auto* o : order_)
        if (o->name_ == name && o->activeInHierarchy() && !o->destroyed) return o;
    return nullptr;
}

Object* Runtime::findWithTag(std::string_view tag) {
    for (auto* o : order_)
        if (o->tag_ == tag && o->activeInHierarchy() && !o->destroyed) return o;
    return nullptr;
}

std::vector<Object*> Runtime::findAllWithTag(std::string_view tag) {
    std::vector<Object*> out;
    for (auto* o : order_)
        if (o->tag_ == tag && o->activeInHierarchy() && !o->destroyed) out.push_back(o);
    return out;
}

ObjectImpl* Runtime::findObject(const std::string& name, int nth) const {
    for (auto* o : order_)
        if (o->name_ == name && --nth == 0) return o;
    return nullptr;
}

SoundClip Runtime::loadSound(std::string_view name) {
    if (soundFile(config_.contentDir, std::string(name)).empty()) {
        log().write("Sound resource '" + std::string(name) + "' not found in content/sounds");
        return {};
    }
    return SoundClip{std::string(name)};
}

bool Runtime::call(ObjectImpl& target, const std::string& className, const std::string& op, int arg) {
    const ClassInfo* info = ClassRegistry::instance().find(className);
    if (!info || target.destroyed) return false;
    const OperationInfo* oi = info->operation(op);
    if (!oi) return false;
    for (auto& slot : target.behaviours_) {
        if (ClassRegistry::instance().of(*slot.b) != info) continue;
        if (!slot.started && target.activeInHierarchy()) startOne(target, slot);
        oi->call(*slot.b, arg);
        return true;
    }
    return false;
}

// ---- physics switches -------------------------------------------------------

void Runtime::ignoreLayerCollision(int a, int b, bool ignore) { physics_->ignoreLayers(a, b, ignore); }
bool Runtime::layersCollide(int a, int b) const { return physics_->layersCollide(a, b); }
void Runtime::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    physics_->ignorePair(static_cast<ColliderImpl&>(a), static_cast<ColliderImpl&>(b), ignore);
}

// ---- copies -----------------------------------------------------------------

ObjectImpl& Runtime::cloneTree(ObjectImpl& src, ObjectImpl* parent, CopyMap& map) {
    ObjectImpl& o = newObject(false);
    map.emplace_back(&src, &o);
    o.name_ = src.name_;
    o.tag_ = src.tag_;
    o.fileId = src.fileId;
    o.layer_ = src.layer_;
    o.active_ = src.active_;
    o.local_ = src.local_;
    o.parent_ = parent;
    if (parent) parent->children_.push_back(&o);
    copyComponents(*this, src, o);
    for (auto* c : src.children_) cloneTree(*c, &o, map);
    return o;
}

Object& Runtime::instantiate(Object& original, Vec3 position, float rotationDegrees) {
    auto& src = static_cast<ObjectImpl&>(original);
    CopyMap map;
    const bool wasBuilding = building_;
    building_ = true;
    ObjectImpl& root = cloneTree(src, nullptr, map);
    root.local_.position = position;
    root.local_.rotation = rotationDegrees;
    copyBehaviours(*this, map);
    for (auto& [from, to] : map) physics_->create(*to);  // in scene order, for determinism
    building_ = wasBuilding;
    return root;
}

}  // namespace sh::engine
