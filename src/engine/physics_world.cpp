#include "physics_world.h"

#include <algorithm>
#include <cmath>

#include "platform/registry.h"

namespace sh::engine {

namespace {

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

ColliderImpl* colliderOf(b2Fixture* f) { return reinterpret_cast<ColliderImpl*>(f->GetUserData().pointer); }

b2BodyType toB2(BodyType t) {
    switch (t) {
        case BodyType::Static: return b2_staticBody;
        case BodyType::Kinematic: return b2_kinematicBody;
        case BodyType::Dynamic: return b2_dynamicBody;
    }
    return b2_staticBody;
}

void addFixture(b2Body* body, ColliderImpl& c, const b2Shape& shape) {
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.isSensor = c.def.trigger;
    fd.friction = c.def.friction;
    fd.restitution = c.def.bounciness;
    fd.density = c.def.density;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    c.fixtures.push_back(body->CreateFixture(&fd));
}

// Box2D asserts on shapes thinner than this (no area, no inertia); such a
// collider, shrunk by its object's scale, gets no fixture until it is rebuilt.
constexpr float kThinnest = b2_linearSlop;

// A fixture's broad-phase proxies (Box2D keeps them protected).
struct FixtureProxies : b2Fixture {
    static b2FixtureProxy* of(b2Fixture* f) { return f->*(&FixtureProxies::m_proxies); }
    static int count(b2Fixture* f) { return f->*(&FixtureProxies::m_proxyCount); }
};

bool finite(b2Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The polygon Box2D would make of these points has an area: at least three
// points apart by more than its welding distance, not all on one line.
bool polygonUsable(const std::vector<b2Vec2>& pts) {
    std::vector<b2Vec2> apart;
    for (const b2Vec2& p : pts) {
        if (!finite(p)) return false;
        bool near = false;
        for (const b2Vec2& q : apart) near |= b2DistanceSquared(p, q) < (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
        if (!near) apart.push_back(p);
    }
    for (std::size_t i = 0; i < apart.size(); ++i)
        for (std::size_t j = i + 1; j < apart.size(); ++j)
            for (std::size_t k = j + 1; k < apart.size(); ++k)
                if (std::fabs(b2Cross(apart[j] - apart[i], apart[k] - apart[i])) > kThinnest * kThinnest) return true;
    return false;
}

// Shapes take the magnitude of the object's world scale at creation.
void buildShapes(b2Body* body, ColliderImpl& c, Vec3 scale) {
    const float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
    const auto& d = c.def;
    const b2Vec2 off(d.offset.x * sx, d.offset.y * sy);
    const float w = d.size.x * sx, h = d.size.y * sy;
    if (!finite(off) || !std::isfinite(w) || !std::isfinite(h)) return;
    if (d.shape != "polygon" && std::min(w, h) < kThinnest) return;
    if (d.shape == "box") {
        b2PolygonShape s;
        s.SetAsBox(w / 2, h / 2, off, 0);
        addFixture(body, c, s);
    } else if (d.shape == "circle") {
        b2CircleShape s;
        s.m_p = off;
        s.m_radius = w / 2;
        addFixture(body, c, s);
    } else if (d.shape == "capsule") {
        // Vertical when taller than wide: two end circles and the box between them.
        const bool vertical = h >= w;
        const float r = (vertical ? w : h) / 2;
        const float half = std::max(0.0f, (vertical ? h : w) / 2 - r);
        for (float sgn : {-1.0f, 1.0f}) {
            b2CircleShape s;
            s.m_p = vertical ? b2Vec2(off.x, off.y + sgn * half) : b2Vec2(off.x + sgn * half, off.y);
            s.m_radius = r;
            addFixture(body, c, s);
        }
        if (half > 0) {
            b2PolygonShape s;
            s.SetAsBox(vertical ? r : half, vertical ? half : r, off, 0);
            addFixture(body, c, s);
        }
    } else if (d.shape == "polygon") {
        std::vector<b2Vec2> pts;
        for (auto p : d.points) pts.emplace_back(p.x * sx + off.x, p.y * sy + off.y);
        if (!polygonUsable(pts)) return;
        b2PolygonShape s;
        s.Set(pts.data(), int(pts.size()));
        addFixture(body, c, s);
    }
}

}  // namespace

PhysicsWorld::PhysicsWorld(bool declineUnheard) : world_(b2Vec2(0, -9.81f)), declineUnheard_(declineUnheard) {
    for (auto& row : collide_) std::fill(std::begin(row), std::end(row), true);
    world_.SetContactFilter(this);
    world_.SetContactListener(this);
}

PhysicsWorld::~PhysicsWorld() {
    // Bodies go with the world; no reports for them.
    world_.SetContactListener(nullptr);
}

void PhysicsWorld::create(ObjectImpl& o) {
    if (o.colliders_.empty() && !o.body_) return;
    if (!o.body_) {
        o.body_.emplace(o, BodyType::Static);
        o.body_->implicit = true;
    }
    const Placement w = o.world();
    // Box2D asserts on a body placed at infinity (numbers that add up beyond a float).
    if (!std::isfinite(w.position.x) || !std::isfinite(w.position.y) || !std::isfinite(w.rotation)) return;
    b2BodyDef bd;
    bd.type = toB2(o.body_->type_);
    bd.position.Set(w.position.x, w.position.y);
    bd.angle = w.rotation * kDegToRad;
    bd.userData.pointer = reinterpret_cast<uintptr_t>(&o);
    const auto& bdef = o.body_->def;
    bd.fixedRotation = bdef.fixedRotation;
    bd.gravityScale = bdef.gravityScale;
    bd.linearDamping = bdef.linearDamping;
    bd.angularDamping = bdef.angularDamping;
    bd.bullet = bdef.bullet;
    bd.enabled = o.activeInHierarchy();
    b2Body* b = world_.CreateBody(&bd);
    o.body_->b2 = b;
    for (auto& c : o.colliders_) {
        c->serial = nextSerial_++;
        c->reportedBody = o.body();
        buildShapes(b, *c, w.scale);
    }
    if (b->GetType() == b2_dynamicBody) {
        b2MassData md;
        b->GetMassData(&md);
        const float mass = bdef.mass;
        if (md.mass > 0) md.I *= mass / md.mass;
        else md.I = mass * 0.1f;
        md.mass = mass;
        if (bd.fixedRotation) md.I = 0;
        b->SetMassData(&md);
    }
}

void PhysicsWorld::destroy(ObjectImpl& o) {
    if (!o.body_ || !o.body_->b2) return;
    world_.DestroyBody(o.body_->b2);
    o.body_->b2 = nullptr;
    for (auto& c : o.colliders_) {
        c->fixtures.clear();
        c->serial = 0;
        c->reportedBody = nullptr;
    }
}

void PhysicsWorld::setEnabled(ObjectImpl& o, bool on) {
    if (o.body_ && o.body_->b2 && o.body_->b2->IsEnabled() != on) {
        o.body_->b2->SetEnabled(on);
        findPairs_ |= on;
    }
}

void PhysicsWorld::ignoreLayers(int a, int b, bool ignore) {
    a &= 31;
    b &= 31;
    if (collide_[a][b] == !ignore) return;
    collide_[a][b] = collide_[b][a] = !ignore;
    refilterAll();
}

void PhysicsWorld::ignorePair(ColliderImpl& a, ColliderImpl& b, bool ignore) {
    auto sa = a.serial, sb = b.serial;
    PairKey k{std::min(sa, sb), std::max(sa, sb)};
    if (ignore) ignored_.insert(k);
    else ignored_.erase(k);
    for (auto* f : a.fixtures) f->Refilter();
    findPairs_ = true;
}

void PhysicsWorld::refilter(ObjectImpl& o) {
    for (auto& c : o.colliders_)
        for (auto* f : c->fixtures) f->Refilter();
    findPairs_ = true;
}

void PhysicsWorld::refilterAll() {
    for (b2Body* b = world_.GetBodyList(); b; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
    findPairs_ = true;
}

bool PhysicsWorld::unheard(b2Fixture* fa, b2Fixture* fb) const {
    const ObjectImpl& a = colliderOf(fa)->owner_;
    const ObjectImpl& b = colliderOf(fb)->owner_;
    return (fa->IsSensor() || fb->IsSensor()) && !a.hearsTriggersFrom(b) && !b.hearsTriggersFrom(a);
}

bool PhysicsWorld::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
    if (!keeps(colliderOf(fa), colliderOf(fb))) return false;
    // Box2D would test a trigger pair's overlap every step for events no one
    // hears; sensors take no part in the solver, so the rest is unchanged.
    if (declineUnheard_ && unheard(fa, fb)) {
        declinedAny_ = true;
        colliderOf(fa)->owner_.pairsLeftOut_ = colliderOf(fb)->owner_.pairsLeftOut_ = true;
        return false;
    }
    return true;
}

bool PhysicsWorld::keeps(ColliderImpl* a, ColliderImpl* b) const {
    if (&a->owner_ == &b->owner_) return false;
    if (!collide_[a->owner_.layer_ & 31][b->owner_.layer_ & 31]) return false;
    if (!ignored_.empty()) {
        auto sa = a->serial, sb = b->serial;
        if (ignored_.count({std::min(sa, sb), std::max(sa, sb)})) return false;
    }
    return true;
}

bool PhysicsWorld::declinedOnlyAsUnheard(b2Fixture* fa, b2Fixture* fb) {
    b2Body* a = fa->GetBody();
    b2Body* b = fb->GetBody();
    // Box2D's own rules first: two bodies, one of them dynamic, no joint that keeps them apart.
    if (a == b || (a->GetType() != b2_dynamicBody && b->GetType() != b2_dynamicBody)) return false;
    for (b2JointEdge* j = a->GetJointList(); j; j = j->next)
        if (j->other == b && !j->joint->GetCollideConnected()) return false;
    return keeps(colliderOf(fa), colliderOf(fb)) && unheard(fa, fb);
}

template <class F>
void PhysicsWorld::eachDeclinedPair(b2Fixture* f, F&& visit) {
    b2BroadPhase& bp = const_cast<b2ContactManager&>(world_.GetContactManager()).m_broadPhase;
    // Box2D pairs proxies whose fattened boxes overlap.
    struct Pairs {
        b2BroadPhase& bp;
        std::vector<b2Fixture*> hits;
        bool QueryCallback(int id) {
            hits.push_back(static_cast<b2FixtureProxy*>(bp.GetUserData(id))->fixture);
            return true;
        }
    };
    if (!f->GetBody()->IsEnabled() || FixtureProxies::count(f) == 0) return;
    Pairs pairs{bp, {}};
    bp.Query(&pairs, bp.GetFatAABB(FixtureProxies::of(f)[0].proxyId));
    for (b2Fixture* g : pairs.hits)
        if (declinedOnlyAsUnheard(f, g)) visit(g);
}

void PhysicsWorld::wakeDeclinedPairs() {
    for (b2Body* body = world_.GetBodyList(); body; body = body->GetNext())
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            if (!f->IsSensor()) continue;
            eachDeclinedPair(f, [&](b2Fixture* g) {
                if (b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, body->GetTransform(), g->GetBody()->GetTransform()))
                    return;
                body->SetAwake(true);
                g->GetBody()->SetAwake(true);
            });
        }
}

void PhysicsWorld::wakeDeclinedPartners(ObjectImpl& o) {
    if (!o.pairsLeftOut_ || !o.body_ || !o.body_->b2) return;
    for (b2Fixture* f = o.body_->b2->GetFixtureList(); f; f = f->GetNext())
        eachDeclinedPair(f, [](b2Fixture* g) { g->GetBody()->SetAwake(true); });
}

void PhysicsWorld::touch(b2Contact* c, int delta) {
    ColliderImpl* a = colliderOf(c->GetFixtureA());
    ColliderImpl* b = colliderOf(c->GetFixtureB());
    auto sa = a->serial, sb = b->serial;
    if (sa > sb) {
        std::swap(a, b);
        std::swap(sa, sb);
    }
    const PairKey k{sa, sb};
    // Two colliders of one fixture each touch through one contact at most, so
    // its begin is the pair's: no need to look for an entry (an ended one may
    // be there; the table keeps the newer).
    const bool oneContact = a->fixtures.size() == 1 && b->fixtures.size() == 1;
    PairState* p = delta > 0 && oneContact ? nullptr : touching_.find(k);
    const bool live = p && p->fixtures > 0;
    if (delta > 0) {
        if (!live) {
            const bool trigger = a->def.trigger || b->def.trigger;
            // Whether either side hears a stay at all (behaviours come before bodies, so it holds).
            const bool stays = ((a->owner_.hooks_ | b->owner_.hooks_) & (trigger ? HookTriggerStay : HookContactStay)) != 0;
            // A body wrapper lives as long as its object, and a pair no longer than their bodies.
            const ContactEvent seen{ContactEvent::Begin, trigger, a, b, &a->owner_, &b->owner_, a->reportedBody, b->reportedBody};
            const PairState begun{k, seen, 1, true, stays};
            if (p) *p = begun;  // ended earlier in this report
            else touching_.add(begun, !walking_);
            events_.push_back(seen);
        } else {
            ++p->fixtures;
        }
    } else if (live && --p->fixtures == 0) {
        // An ended pair stays in the table until the next tidy, so one that
        // ends while stays are told still gets its stay in that report.
        ContactEvent e = p->seen;
        e.kind = ContactEvent::End;
        events_.push_back(e);
        touching_.ended();
    }
}

void PhysicsWorld::BeginContact(b2Contact* c) { touch(c, +1); }
void PhysicsWorld::EndContact(b2Contact* c) { touch(c, -1); }

void PhysicsWorld::step(float dt) {
    if (findPairs_) {
        // Pairs switched back on begin touching in this step, not the one after.
        const_cast<b2ContactManager&>(world_.GetContactManager()).FindNewContacts();
        findPairs_ = false;
        // Box2D wakes the bodies of a new solid pair but not of a trigger pair, and a
        // pair of a sleeping body and a static one is never tested.
        for (b2Contact* c = world_.GetContactList(); c; c = c->GetNext())
            if (!c->IsTouching() && (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor())) {
                c->GetFixtureA()->GetBody()->SetAwake(true);
                c->GetFixtureB()->GetBody()->SetAwake(true);
            }
        // The pairs left out would have been such contacts: they wake the same bodies.
        if (declinedAny_) wakeDeclinedPairs();
    }
    world_.Step(dt, 8, 3);
}

void PhysicsWorld::takeEvents(std::vector<ContactEvent>& out, bool thenStays) {
    out.clear();
    out.swap(events_);  // the caller's old storage takes the next reports
    if (!thenStays) return;  // (reports taken while stays are told leave the walk as it is)
    touching_.tidy();  // the walk sees every pair that touched in the step, in key order
    walking_ = true;
}

void PhysicsWorld::endStays(bool walked) {
    if (!walked) touching_.each([](PairState& p) { p.fresh = false; });
    walking_ = false;
}

}  // namespace sh::engine
