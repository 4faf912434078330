/*
 * Runs a timed patrol with an upward force applied twice per leg, and matches the animation to the
 * vertical velocity. jumping1 and jumping2 let each jump happen once per leg and are set again on
 * the turn step. first, second and onetime2 pass the animation from rise to fall to landing, one
 * trigger each. Once a carrot has set dead, patrol and animation stop and the death sequence runs
 * once.
 */
#include "enemies/monster5script.h"

#include "common/names.h"
#include "enemies/enemy_rules.h"

namespace sh {

namespace {
constexpr float kLeg = 9;             // P, seconds
constexpr float kSpeed = -200;        // K, × Δt × yon
constexpr float kScale = 1;           // m
constexpr float kFirstJumpAfter = 2;  // seconds into the leg
constexpr float kSecondJumpAfter = 5;
constexpr Vec2 kJumpForce{0, 500};    // acting during one physics step
constexpr bool kHitSound = false;     // its death is silent
}  // namespace

void monster5script::onStart() {
    enemies::ignoreLayers(game(), {{layers::LivingEnemies, layers::LivingEnemies}});
    fizik = object().body();
    animator = object().animator();
}

void monster5script::fixedUpdate() {
    if (dead) {
        if (onetime) enemies::deathSequence(*this, fizik, animator, onetime);
        return;
    }
    const float dt = enemies::stepSeconds(game());
    canavarTime += dt;
    if (canavarTime < kLeg) {
        enemies::patrolWalk(fizik, kSpeed, yon, dt);
        // canavarTime stays above 2 for the rest of the leg, so without jumping1 the force would
        // be added in every later step.
        if (canavarTime > kFirstJumpAfter && jumping1) {
            // Arms jumpAnimation for a new rise; it fires once the vertical velocity is above 0.
            first = true;
            if (fizik) fizik->addForce(kJumpForce);
            jumping1 = false;
        }
        if (canavarTime > kSecondJumpAfter && jumping2) {
            jumping2 = false;
            first = true;
            if (fizik) fizik->addForce(kJumpForce);
        }
    } else {
        // patrolTurn restarts the count, so both flags must be ready for the next leg's jumps at 2
        // s and 5 s.
        jumping1 = true;
        jumping2 = true;
        enemies::patrolTurn(object(), canavarTime, yon, kScale);
    }
    jumpAnimation();
}

// Rise, fall and landing of a jump, from the current vertical velocity. The
// landing needs a vertical velocity of exactly 0.
void monster5script::jumpAnimation() {
    if (!fizik || !animator) return;
    const float v = fizik->velocity().y;
    // Vertical velocities of 4, 1, 0, -3, 0 after a jump give "jump", nothing, nothing, "down",
    // "walk".
    if (v > 0 && first) {
        animator->setTrigger("jump");
        first = false;
        second = true;
        return;
    }
    if (v < 0) {
        if (second) {
            animator->setTrigger("down");
            second = false;
            onetime2 = true;
            return;
        }
    } else if (second) {
        // Still waiting for the descent: an exact 0 at the top of the jump must not count as a
        // landing.
        return;
    }
    if (onetime2 && v == 0) {
        animator->setTrigger("walk");
        onetime2 = false;
    }
}

void monster5script::onContactBegin(const Contact& c) {
    if (enemies::isCarrot(c)) enemies::carrotHit(game(), object(), dead, kHitSound);
}

void monster5script::describe(Describe<monster5script>& d) {
    d.priv("fizik", &monster5script::fizik)
        .pub("yon", &monster5script::yon)
        .pub("canavarTime", &monster5script::canavarTime)
        .priv("dead", &monster5script::dead)
        .priv("onetime", &monster5script::onetime)
        .priv("jumping1", &monster5script::jumping1)
        .priv("jumping2", &monster5script::jumping2)
        .priv("first", &monster5script::first)
        .priv("second", &monster5script::second)
        .priv("onetime2", &monster5script::onetime2)
        .priv("animator", &monster5script::animator)
        .needsOwnTag(sh::tags::Enemy).needsOwnLayer(sh::layers::LivingEnemies)
        .needsComponents({sh::Part::Body, sh::Part::Collider, sh::Part::Animator})
        .needsAnimatorParams({"jump", "down", "walk", "dead"}, sh::Param::Trigger);
}

static Registered<monster5script> registered("monster5script");

}  // namespace sh
