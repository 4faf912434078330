/*
 * Takes snapshots of a running level: the rabbit with the ground under it, and the positions of
 * the finish, stars and enemies. Game values are read by name through the class registry, so a
 * class, field or object that is absent yields a default and not an error. Reading the rabbit goes
 * through a lookup the caller may keep between frames; its raw pointers hold only while the scene
 * they came from is loaded. The level numbering and recording paths at the end are plain
 * arithmetic and formatting.
 */
#include "level_state.h"

#include <box2d/box2d.h>

#include <cstdio>

#include "platform/registry.h"
#include "runtime.h"

namespace sh::engine {

namespace {

// Compares registry entries by address and returns the first match in slot order. A class that is
// not registered finds nothing.
Behaviour* behaviourOf(ObjectImpl& o, const ClassInfo* info) {
    if (!info) return nullptr;
    for (int i = 0; i < o.behaviourCount(); ++i)
        if (ClassRegistry::instance().of(o.behaviour(i)) == info) return &o.behaviour(i);
    return nullptr;
}

// The fallback also fixes the type: the stored value must hold exactly T. A field of another type
// gives the fallback, with no conversion.
template <class T>
T field(Behaviour* b, const FieldInfo* f, T fallback) {
    if (!b || !f) return fallback;
    const FieldValue v = f->get(*b);
    if (auto* p = std::get_if<T>(&v)) return *p;
    return fallback;
}

}  // namespace

RabbitState readRabbit(Runtime& rt) {
    RabbitLookup once;
    return readRabbit(rt, once);
}

RabbitState readRabbit(Runtime& rt, RabbitLookup& lookup) {
    RabbitState s;
    // These are looked up once, on the first call, and a null result is kept for good. The game's
    // classes must be registered before anything reads a rabbit.
    static const ClassInfo* rabbitClass = ClassRegistry::instance().find("tavsankontrol");
    static const ClassInfo* finishClass = ClassRegistry::instance().find("levelfinishscript");
    static const FieldInfo* grounded = rabbitClass ? rabbitClass->field("jumpactiveornot") : nullptr;
    static const FieldInfo* dead = rabbitClass ? rabbitClass->field("dead") : nullptr;
    static const FieldInfo* stars = rabbitClass ? rabbitClass->field("starsayisi") : nullptr;
    static const FieldInfo* carrots = rabbitClass ? rabbitClass->field("havucsayisi") : nullptr;
    static const FieldInfo* finished = finishClass ? finishClass->field("bolumbitti") : nullptr;
    // Objects stay allocated until their scene goes (a load, or a failed one
    // that leaves no objects), and the first of a name stays the first until
    // it is destroyed: only then can a lookup by name find another.
    // Behaviours are only ever added to an object.
    const std::size_t scene = rt.sceneEvents().size() + 1;
    // The count has 1 added, so a fresh lookup, whose scene is 0, is stale at once. Staleness is
    // tested first below because after a scene change the old pointers may dangle, and even
    // reading their destroyed flag would be invalid.
    const bool stale = lookup.scene != scene || rt.objects().empty();
    if (stale || !lookup.rabbit || lookup.rabbit->destroyed) {
        lookup.rabbit = rt.findObject("tavsan");
        lookup.rabbitBehaviour = lookup.rabbit ? behaviourOf(*lookup.rabbit, rabbitClass) : nullptr;
    }
    if (stale || !lookup.finish || lookup.finish->destroyed) {
        lookup.finish = rt.findObject("finishplace");
        lookup.finishBehaviour = lookup.finish ? behaviourOf(*lookup.finish, finishClass) : nullptr;
    }
    lookup.scene = scene;
    ObjectImpl* rabbit = lookup.rabbit;
    // Without a rabbit or its behaviour the defaults go back as they are; the finish is then not
    // reported either.
    if (!rabbit || rabbit->destroyed) return s;
    Behaviour* b = lookup.rabbitBehaviour;
    if (!b) return s;
    s.found = true;
    s.position = rabbit->position();
    if (Body* body = rabbit->body()) s.velocity = body->velocity();
    s.facing = rabbit->localScale().x;
    s.grounded = field(b, grounded, false);
    s.dead = field(b, dead, false);
    s.stars = field(b, stars, 0);
    s.carrots = field(b, carrots, 0);
    // The ground it stands on: the first touching body tagged "yer" or "yer2".
    if (rabbit->body_ && rabbit->body_->b2)
        for (b2ContactEdge* e = rabbit->body_->b2->GetContactList(); e; e = e->next) {
            // Box2D lists a contact as soon as the bounding boxes overlap, so being in the list
            // does not yet mean touching.
            if (!e->contact->IsTouching()) continue;
            // The rabbit may be either side of the contact; the ground is the other one.
            b2Fixture* f = e->contact->GetFixtureA()->GetBody() == rabbit->body_->b2 ? e->contact->GetFixtureB()
                                                                                      : e->contact->GetFixtureA();
            auto* c = reinterpret_cast<ColliderImpl*>(f->GetUserData().pointer);
            // Triggers are passed over, as they hold nothing up.
            if (!c || c->def.trigger) continue;
            if (c->owner_.tag() == "yer" || c->owner_.tag() == "yer2") {
                s.groundId = c->owner_.id();
                s.ground = c->owner_.name();
                s.onPlatform = c->owner_.tag() == "yer2";
                // The extent is that of the touched fixture alone, so ground made of several
                // fixtures reports just the part under contact.
                const b2AABB box = f->GetAABB(0);
                s.groundLeft = box.lowerBound.x;
                s.groundRight = box.upperBound.x;
                break;
            }
        }
    if (lookup.finish) s.finished = field(lookup.finishBehaviour, finished, false);
    return s;
}

LevelLayout readLayout(Runtime& rt) {
    LevelLayout l;
    static const ClassInfo* starClass = ClassRegistry::instance().find("yildizscript");
    if (ObjectImpl* finish = rt.findObject("finishplace")) {
        l.hasFinish = true;
        l.finish = {finish->position().x, finish->position().y};
    }
    // Stars and enemies are tested separately, so one object can be in both lists. Inactive
    // objects and templates are left out, which drops pickups that have been switched off.
    for (ObjectImpl* o : rt.objects()) {
        if (o->destroyed || !o->activeInHierarchy()) continue;
        if (behaviourOf(*o, starClass)) l.stars.push_back({o->position().x, o->position().y});
        // Killed enemies keep their tag but lie on the dead bodies' layer, harmless.
        if (o->tag() == "enemy" && o->layer() != 10) l.enemies.push_back({o->position().x, o->position().y});
    }
    return l;
}

// Three builds per level, counted from 1: level 1 'a' gives 1, and level 2 'c' gives 3 + 2 + 1 =
// 6.
int levelIndex(int level, char variant) { return 3 * (level - 1) + (variant - 'a') + 1; }

std::filesystem::path recordingPath(const std::filesystem::path& contentDir, int level, char variant, bool stars) {
    char name[64];
    // The level is padded to two digits: level 3, variant 'b', without stars gives
    // level-03-b.win.json.
    std::snprintf(name, sizeof name, "level-%02d-%c.%s.json", level, variant, stars ? "stars" : "win");
    return contentDir / "levels" / "recordings" / name;
}

}  // namespace sh::engine
