/*
 * Flies an enemy up and down on a timer, leaving its horizontal velocity as it is. It turns by its
 * own rule instead of patrolTurn: the direction shows only in yon, not in a mirrored scale. A
 * carrot contact first cuts contact with the rabbit and then sets dead; the next physics step runs
 * the death sequence once and the patrol ends.
 */
#include "enemies/vulture2script.h"

#include "common/names.h"
#include "enemies/enemy_rules.h"

namespace sh {

namespace {
constexpr float kLeg = 5;       // P, seconds
constexpr float kSpeed = -200;  // K, × Δt × yon, vertical: yon 1 flies down
constexpr float kScale = 2;     // always drawn unmirrored at this size
}  // namespace

void vulture2script::onStart() {
    enemies::ignoreLayers(game(), {{layers::LivingEnemies, layers::LivingEnemies},
                                   {layers::LivingEnemies, layers::DeadBodies}});
    fizik = object().body();
    animator = object().animator();
}

void vulture2script::fixedUpdate() {
    if (dead) {
        if (onetime) enemies::deathSequence(*this, fizik, animator, onetime);
        return;
    }
    const float dt = enemies::stepSeconds(game());
    canavarTime += dt;
    if (canavarTime < kLeg) {
        if (fizik) fizik->setVelocity({fizik->velocity().x, kSpeed * dt * float(yon)});
    } else {
        // The velocity is not written on the turn step, so the old one carries on until the next
        // step.
        canavarTime = 0;
        // Must read the scale before the next line sets it to 2. Starting at y 1.5 with yon 1, the
        // first turn keeps yon 1 for a second leg down; after that yon alternates between -1 and
        // 1.
        yon = yon == 1 && object().localScale().y == kScale ? -1 : 1;
        object().setLocalScale({kScale, kScale, 0});
    }
}

void vulture2script::onContactBegin(const Contact& c) {
    if (!enemies::isCarrot(c)) return;
    // Its falling remains must never touch the rabbit, whatever the layers say.
    enemies::stopTouchingRabbit(game(), object());
    enemies::carrotHit(game(), object(), dead);
}

void vulture2script::describe(Describe<vulture2script>& d) {
    d.priv("fizik", &vulture2script::fizik)
        .pub("yon", &vulture2script::yon)
        .pub("canavarTime", &vulture2script::canavarTime)
        .priv("dead", &vulture2script::dead)
        .priv("onetime", &vulture2script::onetime)
        .priv("animator", &vulture2script::animator)
        .needsOwnTag(sh::tags::Enemy).needsOwnLayer(sh::layers::LivingEnemies)
        .needsComponents({sh::Part::Body, sh::Part::PolygonCollider, sh::Part::Animator, sh::Part::Audio})
        .needsAnimatorParams({"dead"}, sh::Param::Trigger).needsSounds({"hit"}).needsObject(sh::names::Rabbit);
}

static Registered<vulture2script> registered("vulture2script");

}  // namespace sh
