/*
 * Gives a rock a constant level velocity until its first counted contact, then hands it over to
 * gravity and a timed removal. The direction is the thrower's scale x, read once in onStart, so a
 * thrower that turns later does not bend the flight. thereiscollision is the switch: once set,
 * fixedUpdate no longer overwrites the velocity or spins the rock.
 */
#include "enemies/rockscript.h"

#include "common/names.h"
#include "enemies/enemy_rules.h"

namespace sh {

namespace {
constexpr float kFlight = -650;     // × Δt × the thrower's scale x
constexpr float kSpin = 100;        // degrees per second, against the flight
constexpr float kDrawnScale = 0.058f;
constexpr float kDroppedGravity = 1;
constexpr float kRemovalAfter = 3;  // seconds after the first counted contact
}  // namespace

void rockscript::onStart() {
    fizik = object().body();
    monster3 = game().find(names::RockThrower);
    // With no thrower found the direction stays 0, so the rock keeps its scale and is held at zero
    // velocity.
    if (!monster3) return;
    monster3yonu = monster3->localScale().x;
    object().setLocalScale({monster3yonu * kDrawnScale, kDrawnScale, 0});
}

void rockscript::fixedUpdate() {
    if (thereiscollision || !fizik) return;
    const float dt = enemies::stepSeconds(game());
    fizik->setVelocity({kFlight * dt * monster3yonu, 0});
    // Thrower scale 1 and a step of 0.02 s: velocity -13, turned by +2 degrees.
    object().rotateZ(fizik->velocity().x > 0 ? dt * -kSpin : dt * kSpin);
}

void rockscript::onContactBegin(const Contact& c) {
    if (c.otherTag() == tags::PassThrough) return;
    thereiscollision = true;
    if (fizik) {
        fizik->setVelocity({0, 0});
        fizik->setGravityScale(kDroppedGravity);
    }
    enemies::stopTouchingRabbit(game(), object());
    // destroyrock clears onetime before its wait, so further contacts start no second removal.
    if (onetime) start(destroyrock());
}

Routine rockscript::destroyrock() {
    onetime = false;
    co_await seconds(kRemovalAfter);
    game().destroy(object());
}

void rockscript::describe(Describe<rockscript>& d) {
    d.priv("fizik", &rockscript::fizik)
        .priv("thereiscollision", &rockscript::thereiscollision)
        .priv("onetime", &rockscript::onetime)
        .priv("monster3", &rockscript::monster3)
        .priv("monster3yonu", &rockscript::monster3yonu)
        .needsOwnTag(sh::tags::Enemy).needsOwnLayer(sh::layers::Rocks)
        .needsComponents({sh::Part::Body, sh::Part::PolygonCollider}).needsObject(sh::names::RockThrower)
        .needsObject(sh::names::Rabbit);
}

static Registered<rockscript> registered("rockscript");

}  // namespace sh
