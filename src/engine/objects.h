#pragma once
// The engine's scene objects and the components they own.
#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/object.h"
#include "platform/registry.h"

namespace sh::engine {

class Runtime;
class ObjectImpl;
class AnimatorProxy;
class AudioSourceImpl;

/// A 2D affine placement: position, rotation (degrees, unwrapped) and scale.
struct Placement {
    Vec3 position;
    float rotation = 0;
    Vec3 scale{1, 1, 1};
    Vec3 apply(Vec3 local) const;     // local point -> this frame's parent space
    Vec3 unapply(Vec3 world) const;   // inverse of apply
};

class BodyImpl final : public Body {
public:
    BodyImpl(ObjectImpl& owner, BodyType type) : owner_(owner), type_(type) {}
    Object& object() override;
    BodyType type() const override { return type_; }
    Vec2 velocity() const override;
    void setVelocity(Vec2 v) override;
    float gravityScale() const override;
    void setGravityScale(float s) override;
    float mass() const override;
    void addForce(Vec2 force) override;

    struct Def {
        float mass = 1, gravityScale = 1, linearDamping = 0, angularDamping = 0.05f;
        bool fixedRotation = false, bullet = false;
    };
    ObjectImpl& owner_;
    BodyType type_;
    Def def;
    bool implicit = false;  // a static body made for colliders that have none
    b2Body* b2 = nullptr;
};

struct ColliderDef {
    bool trigger = false;  // first: a contact report reads it with the collider's first cache line
    std::string shape;     // "box", "circle", "capsule", "polygon"
    Vec2 size{1, 1};       // box and capsule: width, height; circle: diameter in x
    Vec2 offset;
    std::vector<Vec2> points;  // polygon
    float friction = 0.4f;
    float bounciness = 0;
    float density = 1;
};

class ColliderImpl final : public Collider {
public:
    ColliderImpl(ObjectImpl& owner, ColliderDef def) : owner_(owner), def(std::move(def)) {}
    Object& object() override;
    bool isTrigger() const override { return def.trigger; }
    std::string_view shape() const override { return def.shape; }

    // What a contact's begin and end read comes first, in one cache line with def.trigger.
    ObjectImpl& owner_;
    std::uint64_t serial = 0;          // its place in the physics world's order of creation; 0 without fixtures
    std::vector<b2Fixture*> fixtures;  // a capsule is three fixtures
    Body* reportedBody = nullptr;      // its object's body as handlers see it (Object::body()), set with the fixtures
    ColliderDef def;
};

struct SpriteRenderer {
    std::string sprite;
    int order = 0;
    Vec2 size{1, 1};  // world units at scale 1
    float color[4] = {1, 1, 1, 1};
};

struct CameraDef {
    float size = 5;  // half the visible height, world units
    float background[4] = {0.5f, 0.75f, 0.95f, 1};
};

class ButtonImpl;
class TextImpl;
class ImageImpl;

/// A call a widget makes: the named operation of a behaviour class on an object.
struct Binding {
    ObjectImpl* target = nullptr;
    std::string className;
    std::string operation;
    int arg = 0;
};

struct RectDef {
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    Vec2 size{100, 100};
    Vec2 position;  // offset of the pivot from the anchors, canvas units
};

struct CanvasDef {
    Vec2 reference{1920, 1080};
    float match = 0.5f;  // 0 follows width, 1 follows height
    int order = 0;
};

/// UI side of an object under a canvas.
struct WidgetPart {
    bool isCanvas = false;
    CanvasDef canvas;
    RectDef rect;
    bool raycast = true;
    std::vector<Binding> pointerDown, pointerUp;
    std::unique_ptr<ButtonImpl> button;
    std::unique_ptr<TextImpl> text;
    std::unique_ptr<ImageImpl> image;
};

class ButtonImpl final : public Button {
public:
    explicit ButtonImpl(ObjectImpl& o) : owner_(&o) {}
    Object& object() override;
    bool interactable() const override { return interactable_; }
    void setInteractable(bool on) override { interactable_ = on; }
    ObjectImpl* owner_;
    bool interactable_ = true;
    std::vector<Binding> onClick;
};

class TextImpl final : public Text {
public:
    const std::string& text() const override { return text_; }
    void setText(std::string s) override { text_ = std::move(s); }
    std::string text_;
    float fontSize = 40;
    float color[4] = {1, 1, 1, 1};
    std::string align = "center";
};

class ImageImpl final : public Image {
public:
    explicit ImageImpl(ObjectImpl& o) : owner_(o) {}
    Object& object() override;
    const std::string& sprite() const override { return sprite_; }
    void setSprite(std::string name) override { sprite_ = std::move(name); }
    ObjectImpl& owner_;
    std::string sprite_;
    float color[4] = {1, 1, 1, 1};
};

class alignas(64) ObjectImpl final : public Object {
public:
    ObjectImpl(Runtime& rt, int id);
    ~ObjectImpl() override;

    const std::string& name() const override { return name_; }
    bool exists() const override { return !destroyed; }
    const std::string& tag() const override { return tag_; }
    int layer() const override { return layer_; }
    void setLayer(int layer) override;
    bool activeSelf() const override { return active_; }
    bool activeInHierarchy() const override { return parent_ ? activeThroughParents() : active_ && !isTemplate; }
    void setActive(bool on) override;

    Vec3 position() const override { return world().position; }
    void setPosition(Vec3 p) override;
    Vec3 localPosition() const override { return local_.position; }
    void setLocalPosition(Vec3 p) override;
    float rotation() const override { return world().rotation; }
    void setRotation(float degrees) override;
    Vec3 localScale() const override { return local_.scale; }
    void setLocalScale(Vec3 s) override { local_.scale = s; }
    void translate(Vec3 d) override;
    void rotateZ(float degrees) override;

    Object* parent() const override { return parent_; }
    void setParent(Object* parent) override;
    int childCount() const override { return int(children_.size()); }
    Object& child(int index) const override { return *children_.at(index); }

    Body* body() override { return body_ && !body_->implicit ? &*body_ : nullptr; }
    Collider* collider(int index) override {
        return index >= 0 && index < int(colliders_.size()) ? colliders_[index].get() : nullptr;
    }
    Animator* animator() override;
    AudioSource* audio() override;
    Button* button() override { return widget_ ? widget_->button.get() : nullptr; }
    Text* text() override { return widget_ ? widget_->text.get() : nullptr; }
    Image* image() override { return widget_ ? widget_->image.get() : nullptr; }

    int behaviourCount() const override { return int(behaviours_.size()); }
    Behaviour& behaviour(int index) override { return *behaviours_.at(index).b; }

    /// activeInHierarchy for an object with a parent.
    bool activeThroughParents() const;
    /// World placement, composed through the parents.
    Placement world() const;
    /// Sets the local placement from a world one, without touching bodies.
    void setWorldFromBody(Vec3 p, float rotation);
    /// Moves the bodies of this object and its descendants to their transforms.
    void teleportBodies();
    int id() const { return id_; }
    Runtime& runtime() const { return rt_; }

    struct Slot {
        std::unique_ptr<Behaviour> b;
        bool started = false;
        unsigned hooks = AllHooks;  // the hooks its class overrides
    };
    /// Attaches a behaviour of class `info`, not yet started.
    void addBehaviour(std::unique_ptr<Behaviour> b, const ClassInfo& info);
    /// After a slot was added or started.
    void slotsChanged() { sole_ = behaviours_.size() == 1 && behaviours_[0].started ? behaviours_[0].b.get() : nullptr; }
    /// Whether one of its behaviours acts on trigger events from `other`.
    bool hearsTriggersFrom(const ObjectImpl& other) const {
        if (!(hooks_ & HookTriggerEvents)) return false;
        if (hearsAnyTrigger_) return true;
        for (const std::string& t : triggerTags_)
            if (t == other.tag_) return true;
        return false;
    }

    // What every pass and contact report reads sits in the object's first
    // cache line (the class is aligned to one), the placement and the rest of
    // a step's reads in the second, the body in the third (inside the object,
    // not a pointer away); names and the other components follow.
    bool active_ = true;
    bool destroyed = false;   // removal pending at the end of the frame
    bool isTemplate = false;  // held for copies, never runs
    unsigned hooks_ = 0;      // the hooks any of its behaviours' classes override
    ObjectImpl* parent_ = nullptr;
    std::vector<Slot> behaviours_;  // destroyed first, before the components (see ~ObjectImpl)
    // Its only behaviour once started (else null): a contact report calls it
    // without reading the slot array. Kept by slotsChanged.
    Behaviour* sole_ = nullptr;
    int layer_ = 0;
    int id_;
    alignas(64) Placement local_;
    std::vector<ObjectImpl*> children_;
    long long syncStep = -1;  // the physics step that last found a moving body in this tree
    alignas(64) std::optional<BodyImpl> body_;
    Runtime& rt_;

    std::string name_, tag_ = "Untagged";
    std::string fileId;        // the id it had in its scene or prefab file
    std::string animatorFile;  // controller asset, shared with copies
    std::vector<std::unique_ptr<ColliderImpl>> colliders_;
    std::unique_ptr<AnimatorProxy> animator_;
    std::unique_ptr<AudioSourceImpl> audio_;
    std::unique_ptr<SpriteRenderer> sprite_;
    std::unique_ptr<CameraDef> camera_;
    std::unique_ptr<WidgetPart> widget_;
    // Whose trigger events its behaviours act on (see hearsTriggersFrom).
    bool hearsAnyTrigger_ = false;
    bool pairsLeftOut_ = false;  // the physics world has left out a trigger pair of its
    std::vector<std::string> triggerTags_;
};

}  // namespace sh::engine
