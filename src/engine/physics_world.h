#pragma once
// Box2D behind the engine: bodies for objects, the layer matrix, per-pair
// switches, and contact reports gathered per collider pair.
#include <box2d/box2d.h>

#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "objects.h"
#include "pair_table.h"

namespace sh::engine {

struct ContactEvent {
    enum Kind { Begin, Stay, End } kind;
    bool trigger;  // either side is a trigger area
    ColliderImpl* a;
    ColliderImpl* b;
    // The colliders' objects and their bodies as handlers see them (Object::body()),
    // carried along so that a report reads neither collider nor body wrapper.
    ObjectImpl* objectA;
    ObjectImpl* objectB;
    Body* bodyA;
    Body* bodyB;
};

class PhysicsWorld final : public b2ContactFilter, public b2ContactListener {
public:
    /// `declineUnheard`: a trigger pair that no behaviour of either object acts
    /// on (see ObjectImpl::hearsTriggersFrom) gets no Box2D contact.
    explicit PhysicsWorld(bool declineUnheard = true);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Creates the Box2D body and fixtures of an object that has a body or colliders.
    void create(ObjectImpl& o);
    /// Removes the object's body; its touching contacts end (reported by takeEvents).
    void destroy(ObjectImpl& o);
    void setEnabled(ObjectImpl& o, bool on);

    void ignoreLayers(int a, int b, bool ignore);
    bool layersCollide(int a, int b) const { return collide_[a & 31][b & 31]; }
    void ignorePair(ColliderImpl& a, ColliderImpl& b, bool ignore);
    /// Re-checks the contacts of an object's colliders from the next step.
    void refilter(ObjectImpl& o);
    void refilterAll();
    /// Wakes the bodies the object's left-out trigger pairs reach, as a
    /// teleport wakes every body it has a contact with. Call before moving it.
    void wakeDeclinedPartners(ObjectImpl& o);

    /// One simulation step.
    void step(float dt);
    /// Begin/end events since the last call in the order they happened, into
    /// `out` (emptied first; its storage is reused, so a step allocates
    /// nothing). `thenStays`: eachStay follows, and the pairs that end before
    /// it is done still get their stay, as they were touching when the
    /// reports were taken; endStays must follow.
    void takeEvents(std::vector<ContactEvent>& out, bool thenStays = false);
    /// Calls tell(pair) for every pair that was touching before the last step
    /// and still was after it (and that a behaviour on either side has a stay
    /// hook for), in key order. tell may end pairs; none begins outside a step.
    template <class F>
    void eachStay(F&& tell) {
        // By index: the array does not move while it is walked, but a handler
        // that ends a pair changes its entry.
        std::vector<PairState>& pairs = touching_.inOrder();
        for (std::size_t i = 0, n = pairs.size(); i < n; ++i) {
            // Telling a pair reads both objects, then a behaviour, each far from
            // the last: fetching them a few pairs ahead lets the misses overlap.
            // (Every object of the table is alive while it is walked.)
            if (i + 8 < n) {
                __builtin_prefetch(pairs[i + 8].seen.objectA);
                __builtin_prefetch(pairs[i + 8].seen.objectB);
            }
            if (i + 4 < n) {
                __builtin_prefetch(pairs[i + 4].seen.objectA->sole_);
                __builtin_prefetch(pairs[i + 4].seen.objectB->sole_);
            }
            PairState& p = pairs[i];
            if (p.fresh) {
                p.fresh = false;
                continue;
            }
            if (p.stays) tell(p.seen);
        }
    }
    /// After takeEvents(.., true): the walk is over (the pairs that ended
    /// meanwhile go at the next tidy).
    /// `walked` false (a handler threw first): the new pairs count as seen, as
    /// a completed walk would have left them.
    void endStays(bool walked);

    b2World& world() { return world_; }
    int bodyCount() const { return world_.GetBodyCount(); }

private:
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
    /// The layer matrix, the per-pair switches, never an object with itself.
    bool keeps(ColliderImpl* a, ColliderImpl* b) const;
    /// A trigger pair that no behaviour of either object acts on.
    bool unheard(b2Fixture* a, b2Fixture* b) const;
    void BeginContact(b2Contact* c) override;
    void EndContact(b2Contact* c) override;
    void touch(b2Contact* c, int delta);
    /// Whether Box2D would pair the two fixtures were it not for the unheard-trigger rule.
    bool declinedOnlyAsUnheard(b2Fixture* a, b2Fixture* b);
    /// Wakes the bodies of the left-out trigger pairs that are not overlapping,
    /// as switching pairs on wakes those of untouched trigger contacts.
    void wakeDeclinedPairs();
    /// Calls visit(g) for each fixture g that Box2D would pair with f but for the unheard-trigger rule.
    template <class F>
    void eachDeclinedPair(b2Fixture* f, F&& visit);

    struct PairState {
        PairKey key;
        ContactEvent seen;  // the pair as its reports give it
        int fixtures = 0;   // touching fixture contacts (a capsule has three); 0: ended, dropped at the next tidy
        bool fresh = true;  // began in the step being reported: its first stay comes a step later
        bool stays = true;  // a behaviour on either side has a stay hook of the pair's kind
    };

    b2World world_;
    bool declineUnheard_;
    bool declinedAny_ = false;  // some trigger pair was left out
    bool collide_[32][32];
    std::set<PairKey> ignored_;
    PairTable<PairState> touching_;
    std::vector<ContactEvent> events_;
    bool walking_ = false;  // between takeEvents(.., true) and endStays: the pairs stay in place
    // Set when a switch or an enabled body may make pairs that Box2D would only
    // look for after the next step's collision pass, a step late.
    bool findPairs_ = false;
    std::uint64_t nextSerial_ = 1;
};

}  // namespace sh::engine
