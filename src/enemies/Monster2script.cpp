/*
 * Walks an enemy back and forth on a timer until a carrot touches it. The contact only marks it
 * dead; the next fixed step sees the mark, stops the patrol and runs the shared death sequence
 * once.
 */
#include "enemies/Monster2script.h"

#include "common/names.h"
#include "enemies/enemy_rules.h"

namespace sh {

namespace {
constexpr float kLeg = 5;       // P, seconds
// The sign makes yon 1 walk toward negative x: with a 0.02 s step, -200 × 0.02 × 1 gives a
// velocity of -4.
constexpr float kSpeed = -200;  // K, × Δt × yon
constexpr float kScale = 1;     // m
}  // namespace

void Monster2script::onStart() {
    enemies::ignoreLayers(game(), {{layers::LivingEnemies, layers::LivingEnemies}});
    fizik = object().body();
    animator = object().animator();
}

void Monster2script::fixedUpdate() {
    if (!dead)
        enemies::timedPatrol(object(), fizik, canavarTime, yon, kLeg, kSpeed, kScale, enemies::stepSeconds(game()));
    else if (onetime)
        enemies::deathSequence(*this, fizik, animator, onetime);
}

void Monster2script::onContactBegin(const Contact& c) {
    if (enemies::isCarrot(c)) enemies::carrotHit(game(), object(), dead);
}

void Monster2script::describe(Describe<Monster2script>& d) {
    d.priv("fizik", &Monster2script::fizik)
        .pub("yon", &Monster2script::yon)
        .pub("canavarTime", &Monster2script::canavarTime)
        .priv("dead", &Monster2script::dead)
        .priv("onetime", &Monster2script::onetime)
        .priv("animator", &Monster2script::animator)
        .needsOwnTag(sh::tags::Enemy).needsOwnLayer(sh::layers::LivingEnemies)
        .needsComponents({sh::Part::Body, sh::Part::Collider, sh::Part::Animator, sh::Part::Audio})
        .needsAnimatorParams({"dead"}, sh::Param::Trigger).needsSounds({"hit"});
}

static Registered<Monster2script> registered("Monster2script");

}  // namespace sh
