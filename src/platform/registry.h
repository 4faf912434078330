#pragma once
// What a scene file and the scenario runner can see of a behaviour class.
// Each class declares, beside itself:
//
//   void tavsankontrol::describe(sh::Describe<tavsankontrol>& d) {
//       d.pub("havucsayisi", &tavsankontrol::havucsayisi)
//        .priv("ziplamaTime", &tavsankontrol::ziplamaTime)
//        .op("sicramakontrol1", &tavsankontrol::sicramakontrol1);
//   }
//   static sh::Registered<tavsankontrol> registered("tavsankontrol");
//
// Public fields are settable from scene files; all fields are readable by the
// scenario runner; operations are what buttons and scenarios may call.
// The needs...() lines say what the class expects of the scene it runs in;
// --validate checks every scene against them.
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include "behaviour.h"
#include "components.h"
#include "math.h"
#include "object.h"
#include "services.h"

namespace sh {

using FieldValue = std::variant<bool, int, float, std::string, Vec2, Vec3, Object*, Body*, Animator*,
                                AudioSource*, Button*, Text*, Image*, SoundClip, Moment>;

/// Names of the FieldValue alternatives, in order, as scene files and errors spell them.
inline constexpr const char* kFieldTypeNames[] = {
    "bool", "int", "float", "text", "vec2", "vec3", "object", "body", "animator",
    "audio source", "button", "text widget", "image", "sound", "moment"};

template <class M, class V = FieldValue, std::size_t I = 0>
constexpr std::size_t fieldTypeIndex() {
    static_assert(I < std::variant_size_v<V>, "unsupported field type");
    if constexpr (std::is_same_v<M, std::variant_alternative_t<I, V>>)
        return I;
    else
        return fieldTypeIndex<M, V, I + 1>();
}

struct FieldInfo {
    std::string name;
    std::size_t type;  // index into FieldValue
    bool isPublic;
    std::function<FieldValue(Behaviour&)> get;
    std::function<void(Behaviour&, const FieldValue&)> set;
};

struct OperationInfo {
    std::string name;
    bool takesInt;
    std::function<void(Behaviour&, int)> call;
};

/// Parts of its own object that a behaviour takes or relies on.
enum class Part { Body, Collider, CapsuleCollider, PolygonCollider, TriggerArea, Animator, Audio, AudioClip, Text };
/// The kind of an animator parameter that a behaviour sets.
enum class Param { Bool, Trigger };

/// What a behaviour expects of the scene it runs in. It changes nothing at run
/// time: --validate checks each scene against it, so a missing piece fails the
/// build instead of a player.
struct SceneNeeds {
    struct Named {
        std::string name;
        std::string className;  // a behaviour the object carries, or empty
    };
    struct Tagged {
        std::string tag;
        std::optional<Part> part;  // a part the first object with the tag must have
    };
    struct Params {
        std::string object;  // empty: its own object
        Param kind;
        std::vector<std::string> names;
    };
    std::string tag;                   // its own object's tag, or empty
    int layer = -1;                    // its own object's layer, or -1
    std::vector<Part> parts;           // its own object's
    std::vector<Params> params;
    std::vector<std::string> fields;   // public reference fields the scene must set
    std::vector<Named> objects;        // by name, anywhere in the scene, active or not
    std::vector<Tagged> tags;
    std::vector<std::string> sounds;   // content/sounds/NAME.wav
    std::vector<int> scenes;           // build indices it loads by constant
    int (*sceneAfter)(int) = nullptr;  // a build index it loads, from the scene's own
    int ownSceneFirst = -1, ownSceneLast = -1;  // the build indices its own scene may have, or -1
};

/// The per-frame and per-step hooks a class overrides: the engine leaves out
/// the calls of the others, which would do nothing.
enum Hook : unsigned {
    HookFixedUpdate = 1,
    HookUpdate = 2,
    HookLateUpdate = 4,
    HookContactStay = 8,
    HookTriggerStay = 16,
    HookTriggerEnter = 32,
    HookTriggerExit = 64,
    HookTriggerEvents = HookTriggerEnter | HookTriggerStay | HookTriggerExit,
    AllHooks = 127,
};

template <class T>
constexpr unsigned overriddenHooks() {
    unsigned h = 0;
    // &T::update names Behaviour::update unless T (or a class between) declares its own.
    if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Behaviour::*)()>) h |= HookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::update), void (Behaviour::*)()>) h |= HookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Behaviour::*)()>) h |= HookLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::onContactStay), void (Behaviour::*)(const Contact&)>) h |= HookContactStay;
    if constexpr (!std::is_same_v<decltype(&T::onTriggerStay), void (Behaviour::*)(const Contact&)>) h |= HookTriggerStay;
    if constexpr (!std::is_same_v<decltype(&T::onTriggerEnter), void (Behaviour::*)(const Contact&)>) h |= HookTriggerEnter;
    if constexpr (!std::is_same_v<decltype(&T::onTriggerExit), void (Behaviour::*)(const Contact&)>) h |= HookTriggerExit;
    return h;
}

struct ClassInfo {
    std::string name;
    unsigned hooks = AllHooks;  // see Hook
    /// The tags of the objects whose trigger events its handlers act on; empty: any object's.
    std::vector<std::string> triggerTags;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Behaviour>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    SceneNeeds needs;

    const FieldInfo* field(std::string_view n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    const OperationInfo* operation(std::string_view n) const {
        for (auto& o : operations)
            if (o.name == n) return &o;
        return nullptr;
    }
};

class ClassRegistry {
public:
    static ClassRegistry& instance() {
        static ClassRegistry r;
        return r;
    }
    void add(ClassInfo info) {
        auto name = info.name;
        byType_[info.type] = name;
        classes_[name] = std::move(info);
    }
    const ClassInfo* find(std::string_view name) const {
        auto it = classes_.find(std::string(name));
        return it == classes_.end() ? nullptr : &it->second;
    }
    const ClassInfo* of(const Behaviour& b) const {
        auto it = byType_.find(typeid(b));
        return it == byType_.end() ? nullptr : find(it->second);
    }
    const std::map<std::string, ClassInfo>& all() const { return classes_; }

private:
    std::map<std::string, ClassInfo> classes_;
    std::map<std::type_index, std::string> byType_;
};

template <class T>
class Describe {
public:
    explicit Describe(ClassInfo& info) : info_(info) {}

    template <class M>
    Describe& pub(std::string name, M T::*member) {
        return field(std::move(name), member, true);
    }
    template <class M>
    Describe& priv(std::string name, M T::*member) {
        return field(std::move(name), member, false);
    }
    Describe& op(std::string name, void (T::*fn)()) {
        info_.operations.push_back(
            {std::move(name), false, [fn](Behaviour& b, int) { (static_cast<T&>(b).*fn)(); }});
        return *this;
    }
    Describe& op(std::string name, void (T::*fn)(int)) {
        info_.operations.push_back(
            {std::move(name), true, [fn](Behaviour& b, int a) { (static_cast<T&>(b).*fn)(a); }});
        return *this;
    }

    /// Its trigger handlers act only on objects of these tags (tags never
    /// change): the engine leaves the other trigger pairs out of the physics.
    Describe& hearsTriggersFrom(std::initializer_list<const char*> tags) {
        info_.triggerTags.insert(info_.triggerTags.end(), tags.begin(), tags.end());
        return *this;
    }

    // What the class expects of its scene (see SceneNeeds).
    Describe& needsOwnTag(std::string tag) {
        info_.needs.tag = std::move(tag);
        return *this;
    }
    Describe& needsOwnLayer(int layer) {
        info_.needs.layer = layer;
        return *this;
    }
    Describe& needsComponents(std::initializer_list<Part> parts) {
        info_.needs.parts.insert(info_.needs.parts.end(), parts);
        return *this;
    }
    Describe& needsAnimatorParams(std::initializer_list<const char*> names, Param kind) {
        return needsAnimatorParamsOf("", names, kind);
    }
    /// Parameters of the animator on the object with this name.
    Describe& needsAnimatorParamsOf(std::string object, std::initializer_list<const char*> names, Param kind) {
        info_.needs.params.push_back({std::move(object), kind, {names.begin(), names.end()}});
        return *this;
    }
    Describe& needsFields(std::initializer_list<const char*> names) {
        info_.needs.fields.insert(info_.needs.fields.end(), names.begin(), names.end());
        return *this;
    }
    Describe& needsObject(std::string name, std::string className = {}) {
        info_.needs.objects.push_back({std::move(name), std::move(className)});
        return *this;
    }
    Describe& needsTag(std::string tag, std::optional<Part> part = std::nullopt) {
        info_.needs.tags.push_back({std::move(tag), part});
        return *this;
    }
    Describe& needsSounds(std::initializer_list<const char*> names) {
        info_.needs.sounds.insert(info_.needs.sounds.end(), names.begin(), names.end());
        return *this;
    }
    /// Build indices first to last (or just first).
    Describe& needsScene(int first, int last = -1) {
        for (int i = first; i <= std::max(first, last); ++i) info_.needs.scenes.push_back(i);
        return *this;
    }
    Describe& needsSceneAfter(int (*rule)(int sceneIndex)) {
        info_.needs.sceneAfter = rule;
        return *this;
    }
    /// Its own scene must stand at a build index first to last.
    Describe& needsOwnSceneIn(int first, int last) {
        info_.needs.ownSceneFirst = first;
        info_.needs.ownSceneLast = last;
        return *this;
    }

private:
    template <class M>
    Describe& field(std::string name, M T::*member, bool isPublic) {
        info_.fields.push_back({std::move(name), fieldTypeIndex<M>(), isPublic,
                                [member](Behaviour& b) { return FieldValue(static_cast<T&>(b).*member); },
                                [member](Behaviour& b, const FieldValue& v) {
                                    static_cast<T&>(b).*member = std::get<M>(v);
                                }});
        return *this;
    }
    ClassInfo& info_;
};

/// One static instance per class registers it under its scene-file name.
template <class T>
struct Registered {
    explicit Registered(const char* name) {
        ClassInfo info;
        info.name = name;
        info.type = typeid(T);
        info.create = [] { return std::make_unique<T>(); };
        info.hooks = overriddenHooks<T>();
        Describe<T> d(info);
        T::describe(d);
        ClassRegistry::instance().add(std::move(info));
    }
};

}  // namespace sh
