/*
 * Each fixed step either patrols or, once dead is true, runs the death sequence for as long as
 * onetime stays true. The contact handler passes dead to the carrot rule and fixedUpdate branches
 * on it at the next step, while onStart has to come first because it fetches the body and animator
 * that the two branches use.
 */
#include "enemies/vulturescript.h"

#include "common/names.h"
#include "enemies/enemy_rules.h"

namespace sh {

namespace {
constexpr float kSpeed = -200;  // K, × Δt × yon; the leg is belirlenenzaman
constexpr float kScale = 2;     // m
}  // namespace

void vulturescript::onStart() {
    // The pair names one layer twice, so it concerns living enemies meeting each other.
    enemies::ignoreLayers(game(), {{layers::LivingEnemies, layers::LivingEnemies}});
    fizik = object().body();
    animator = object().animator();
}

void vulturescript::fixedUpdate() {
    // With dead true and onetime false neither branch runs, and the step does nothing.
    if (!dead)
        enemies::timedPatrol(object(), fizik, canavarTime, yon, belirlenenzaman, kSpeed, kScale,
                             enemies::stepSeconds(game()));
    else if (onetime)
        enemies::deathSequence(*this, fizik, animator, onetime);
}

void vulturescript::onContactBegin(const Contact& c) {
    if (enemies::isCarrot(c)) enemies::carrotHit(game(), object(), dead);
}

void vulturescript::describe(Describe<vulturescript>& d) {
    d.priv("fizik", &vulturescript::fizik)
        .pub("yon", &vulturescript::yon)
        .pub("canavarTime", &vulturescript::canavarTime)
        .priv("dead", &vulturescript::dead)
        .priv("onetime", &vulturescript::onetime)
        .priv("animator", &vulturescript::animator)
        .pub("belirlenenzaman", &vulturescript::belirlenenzaman)
        .needsOwnTag(sh::tags::Enemy).needsOwnLayer(sh::layers::LivingEnemies)
        .needsComponents({sh::Part::Body, sh::Part::Collider, sh::Part::Animator, sh::Part::Audio})
        .needsAnimatorParams({"dead"}, sh::Param::Trigger).needsSounds({"hit"});
}

static Registered<vulturescript> registered("vulturescript");

}  // namespace sh
