/*
 * Keeps a tree of placed objects and their Box2D bodies in step. An object stores only its local
 * placement: world values are composed through the parents on each read, and world setters convert
 * back through the parent. The position and rotation setters end by pushing the result to the
 * bodies, while setWorldFromBody carries a body's result the other way and leaves bodies alone.
 * Changes of behaviours, layer, activity and parent are stored first and then reported to the
 * runtime or its physics world, which read the new state.
 */
#include "objects.h"

#include <algorithm>
#include <cmath>

#include "animator.h"
#include "audio.h"
#include "runtime.h"

namespace sh::engine {

namespace {
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr float kRadToDeg = float(180.0 / 3.14159265358979323846);
}  // namespace

// Scales, then rotates, then moves. With scale 2, rotation 90 and position (10, 0), the local
// point (1, 0) becomes (2, 0), then (0, 2), then (10, 2). Depth is only added, never scaled.
Vec3 Placement::apply(Vec3 l) const {
    const double a = rotation * kDegToRad, c = std::cos(a), s = std::sin(a);
    const double x = l.x * scale.x, y = l.y * scale.y;
    return {float(position.x + c * x - s * y), float(position.y + s * x + c * y), position.z + l.z};
}

// Undoes the steps of apply in reverse order, so (10, 2) in that example comes back as (1, 0). An
// axis with scale 0 has lost its coordinate; 0 stands in for it to keep infinities out of
// placements.
Vec3 Placement::unapply(Vec3 w) const {
    const double a = rotation * kDegToRad, c = std::cos(a), s = std::sin(a);
    const double dx = w.x - position.x, dy = w.y - position.y;
    const double x = c * dx + s * dy, y = -s * dx + c * dy;
    return {scale.x != 0 ? float(x / scale.x) : 0.f, scale.y != 0 ? float(y / scale.y) : 0.f, w.z - position.z};
}

Object& BodyImpl::object() { return owner_; }
// Here and below, b2 is null while the object has no body in the physics world. Getters then
// answer with a neutral value, and setters do nothing and do not remember the value.
Vec2 BodyImpl::velocity() const {
    if (!b2) return {};
    auto v = b2->GetLinearVelocity();
    return {v.x, v.y};
}
void BodyImpl::setVelocity(Vec2 v) {
    if (b2) b2->SetLinearVelocity(b2Vec2(v.x, v.y));
}
float BodyImpl::gravityScale() const { return b2 ? b2->GetGravityScale() : 1.f; }
void BodyImpl::setGravityScale(float s) {
    if (b2) {
        b2->SetGravityScale(s);
        // Box2D does not move a sleeping body, so without this a new gravity would not show until
        // something else woke it.
        b2->SetAwake(true);
    }
}
float BodyImpl::mass() const { return b2 ? b2->GetMass() : 0.f; }
void BodyImpl::addForce(Vec2 f) {
    if (b2) b2->ApplyForceToCenter(b2Vec2(f.x, f.y), true);
}

Object& ColliderImpl::object() { return owner_; }
Object& ImageImpl::object() { return owner_; }
Object& ButtonImpl::object() { return *owner_; }

ObjectImpl::ObjectImpl(Runtime& rt, int id) : id_(id), rt_(rt) {}
ObjectImpl::~ObjectImpl() {
    // Behaviours go before the components they may still refer to.
    sole_ = nullptr;
    behaviours_.clear();
}

Animator* ObjectImpl::animator() { return animator_.get(); }
AudioSource* ObjectImpl::audio() { return audio_.get(); }

void ObjectImpl::addBehaviour(std::unique_ptr<Behaviour> b, const ClassInfo& info) {
    behaviours_.push_back({std::move(b), false, info.hooks});
    slotsChanged();
    hooks_ |= info.hooks;
    rt_.behavioursChanged();
    if (!(info.hooks & HookTriggerEvents)) return;
    // Kept to see whether this behaviour widens what the object hears. A second one with the same
    // tags changes nothing and spares the physics world a new search.
    const std::size_t tagsBefore = triggerTags_.size();
    const bool anyBefore = hearsAnyTrigger_;
    // A class that names no tags hears every trigger.
    if (info.triggerTags.empty()) hearsAnyTrigger_ = true;
    for (const std::string& t : info.triggerTags)
        if (std::find(triggerTags_.begin(), triggerTags_.end(), t) == triggerTags_.end()) triggerTags_.push_back(t);
    // Trigger pairs left out while no one heard them are looked for again.
    if ((hearsAnyTrigger_ != anyBefore || triggerTags_.size() != tagsBefore) && body_ && body_->b2)
        rt_.physicsWorld().refilter(*this);
}

void ObjectImpl::setLayer(int layer) {
    if (layer == layer_) return;
    // Keeps the layer within 0 to 31, so 33 becomes 1.
    layer_ = layer & 31;
    rt_.physicsWorld().refilter(*this);
}

bool ObjectImpl::activeThroughParents() const {
    for (const ObjectImpl* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    // Ancestors count only through their active flag; the template mark is read on this object
    // alone.
    return !isTemplate;
}

void ObjectImpl::setActive(bool on) {
    if (active_ == on) return;
    active_ = on;
    rt_.activeChanged(*this);
}

// Rotations add and scales multiply axis by axis, so a turned child of an unevenly scaled parent
// gets the right position but no skew.
Placement ObjectImpl::world() const {
    if (!parent_) return local_;
    const Placement p = parent_->world();
    Placement w;
    w.position = p.apply(local_.position);
    w.rotation = p.rotation + local_.rotation;
    w.scale = {p.scale.x * local_.scale.x, p.scale.y * local_.scale.y, p.scale.z * local_.scale.z};
    return w;
}

// The local scale is kept. Bodies are not touched, because the values come from one and writing
// them back would disturb the simulation.
void ObjectImpl::setWorldFromBody(Vec3 p, float rotation) {
    if (parent_) {
        const Placement pw = parent_->world();
        local_.position = pw.unapply(p);
        local_.rotation = rotation - pw.rotation;
    } else {
        local_.position = p;
        local_.rotation = rotation;
    }
}

void ObjectImpl::teleportBodies() {
    if (body_ && body_->b2) {
        rt_.physicsWorld().wakeDeclinedPartners(*this);
        const Placement w = world();
        body_->b2->SetTransform(b2Vec2(w.position.x, w.position.y), float(w.rotation * kDegToRad));
        body_->b2->SetAwake(true);
        // A static body cannot wake, and a sleeping body resting on it would
        // hang in the air: wake whatever touches it.
        for (b2ContactEdge* e = body_->b2->GetContactList(); e; e = e->next) e->other->SetAwake(true);
    }
    // Goes on through children even when this object has no body, since their world placements
    // hang on its own.
    for (auto* c : children_) c->teleportBodies();
}

void ObjectImpl::setPosition(Vec3 p) {
    local_.position = parent_ ? parent_->world().unapply(p) : p;
    teleportBodies();
}

void ObjectImpl::setLocalPosition(Vec3 p) {
    local_.position = p;
    teleportBodies();
}

void ObjectImpl::setRotation(float degrees) {
    // Under a parent turned by 30, asking for 90 stores 60.
    local_.rotation = parent_ ? degrees - parent_->world().rotation : degrees;
    teleportBodies();
}

void ObjectImpl::translate(Vec3 d) {
    // Along the object's own axes (rotation only; scale does not stretch the step).
    const double a = world().rotation * kDegToRad, c = std::cos(a), s = std::sin(a);
    const Vec3 w = position();
    // Turned by 90, a step of (1, 0) moves the object by (0, 1) in the world.
    setPosition({float(w.x + c * d.x - s * d.y), float(w.y + s * d.x + c * d.y), w.z + d.z});
}

void ObjectImpl::rotateZ(float degrees) {
    // Angles are not wrapped: 350 plus 20 stays 370.
    local_.rotation += degrees;
    teleportBodies();
}

void ObjectImpl::setParent(Object* np) {
    auto* p = static_cast<ObjectImpl*>(np);
    if (p == parent_) return;
    // A null parent skips this walk and makes the object a root.
    for (ObjectImpl* a = p; a; a = a->parent_)
        if (a == this) return;  // would make a cycle
    // Both must be read before the links change, as afterwards they would be worked out through
    // the new parent.
    const Placement w = world();
    const bool wasActive = activeInHierarchy();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = p;
    if (p) p->children_.push_back(this);
    rt_.treeChanged();
    // Keeps the world position and rotation; the local scale stays as it was.
    setWorldFromBody(w.position, w.rotation);
    // Moving under an inactive parent, or out of one, changes the effective activity though the
    // object's own flag stays the same.
    if (wasActive != activeInHierarchy()) rt_.activeChanged(*this);
}

}  // namespace sh::engine
