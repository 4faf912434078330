/*
 * Patrols until either a carrot or the attack zone ends it, and the two ends exclude each other. A
 * carrot sets dead with onetime still true, so the next physics step runs the common death
 * sequence. If attackactive is seen first, the step sets dead and clears onetime itself, then
 * starts three routines that share one timeline: lunge and sound, layer change, removal. From then
 * on fixedUpdate does nothing.
 */
#include "enemies/monster6script.h"

#include "common/names.h"
#include "enemies/enemy_rules.h"

namespace sh {

namespace {
constexpr float kSpeed = -250;      // K, × Δt × yon; the leg is devriyetime
constexpr float kScale = 1;         // m
constexpr float kLunge = -600;      // × Δt × yon, set once
constexpr float kBangAfter = 0.5f;  // seconds from the start of the explosion
constexpr float kStopAfterBang = 1.5f;
constexpr float kSpentAfter = 2.5f;  // then on the dead layer, harmless
constexpr const char* kBombSound = "bomb";
}  // namespace

void monster6script::onStart() {
    enemies::ignoreLayers(game(), {{layers::DeadBodies, layers::LivingRabbit},
                                   {layers::LivingEnemies, layers::DeadBodies},
                                   {layers::LivingEnemies, layers::LivingEnemies},
                                   {layers::DeadBodies, layers::DeadBodies},
                                   {layers::ThrownCarrots, layers::Rocks},
                                   {layers::Rocks, layers::LivingEnemies}});
    fizik = object().body();
    animator = object().animator();
}

void monster6script::fixedUpdate() {
    if (!dead) {
        if (attackactive) {
            // The explosion: clearing onetime keeps the carrot death sequence away.
            dead = true;
            onetime = false;
            if (animator) animator->setTrigger("beforedead");
            // Counted from here: sound at 0.5 s, stop at 0.5 + 1.5 = 2 s, dead layer at 2.5 s,
            // removal at 3 s.
            start(hizadevam());
            start(changeLayer());
            start(enemies::destroyFunction(game(), object()));
            return;
        }
        enemies::timedPatrol(object(), fizik, canavarTime, yon, devriyetime, kSpeed, kScale,
                             enemies::stepSeconds(game()));
    } else if (onetime) {
        enemies::deathSequence(*this, fizik, animator, onetime);
    }
}

Routine monster6script::hizadevam() {
    // With a step of 0.02 s and yon 1 this is -12 along x against -5 on patrol; it lasts because
    // dead already keeps timedPatrol from writing the velocity.
    if (fizik) fizik->setVelocity({kLunge * enemies::stepSeconds(game()) * float(yon), fizik->velocity().y});
    co_await seconds(kBangAfter);
    enemies::playSound(game(), object(), kBombSound);
    co_await seconds(kStopAfterBang);
    if (fizik) fizik->setVelocity({0, 0});
}

Routine monster6script::changeLayer() {
    co_await seconds(kSpentAfter);
    // onStart switched off contacts between this layer and the living rabbit's, which is what
    // makes the remains harmless for the last half second.
    object().setLayer(layers::DeadBodies);
}

void monster6script::onContactBegin(const Contact& c) {
    // The attackactive test keeps a carrot from marking it dead between the zone's signal and the
    // step that starts the explosion.
    if (enemies::isCarrot(c) && !attackactive) enemies::carrotHit(game(), object(), dead);
}

void monster6script::describe(Describe<monster6script>& d) {
    d.priv("fizik", &monster6script::fizik)
        .pub("yon", &monster6script::yon)
        .pub("canavarTime", &monster6script::canavarTime)
        .pub("devriyetime", &monster6script::devriyetime)
        .priv("dead", &monster6script::dead)
        .priv("onetime", &monster6script::onetime)
        .pub("attackactive", &monster6script::attackactive)
        .priv("animator", &monster6script::animator)
        .needsOwnTag(sh::tags::Enemy).needsOwnLayer(sh::layers::LivingEnemies)
        .needsComponents({sh::Part::Body, sh::Part::Collider, sh::Part::Animator, sh::Part::Audio})
        .needsAnimatorParams({"beforedead", "dead"}, sh::Param::Trigger).needsSounds({"bomb", "hit"});
}

static Registered<monster6script> registered("monster6script");

}  // namespace sh
