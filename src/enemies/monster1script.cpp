/*
 * Drives an enemy that walks one way, setting its speed and animation afresh in each physics step
 * while it lives. A carrot contact only sets dead through carrotHit; the next fixedUpdate sees the
 * flag and runs the death sequence, which onetime limits to a single run. Losing contact with the
 * ground sets yerdedegil, which fixedUpdate turns into a gravity scale of 3.
 */
#include "enemies/monster1script.h"

#include "common/names.h"
#include "enemies/enemy_rules.h"

namespace sh {

namespace {
constexpr float kWalk = -250;          // × Δt × active
constexpr float kLooseGravity = 3;     // once it has left a ground body
constexpr float kFallingBelow = -0.1f;  // vertical velocity that shows "fall"
constexpr const char* kLeftGroundLog = "cc";
}  // namespace

void monster1script::onStart() {
    enemies::ignoreLayers(game(), {{layers::LivingEnemies, layers::LivingEnemies},
                                   {layers::LivingEnemies, layers::EnemyPassThrough}});
    fizik = object().body();
    animator = object().animator();
    if (animator) {
        walkParam = animator->param("walk");
        fallParam = animator->param("fall");
    }
}

void monster1script::fixedUpdate() {
    if (!dead) {
        // With a step of 0.02 s and active 1 this gives -250 × 0.02 × 1 = -5 along x; the vertical
        // part is passed through so that falling goes on.
        if (fizik) fizik->setVelocity({kWalk * enemies::stepSeconds(game()) * float(active), fizik->velocity().y});
        animasyonkontrol();
    } else if (onetime) {
        enemies::deathSequence(*this, fizik, animator, onetime, {"fall", "walk"});
    }
    // Outside the dead test, so it reaches a falling corpse too; yerdedegil is not cleared in this
    // class, so the scale stays after landing.
    if (yerdedegil && fizik) fizik->setGravityScale(kLooseGravity);
}

void monster1script::animasyonkontrol() {
    if (!fizik || !animator) return;
    // The margin keeps tiny downward speeds from showing as a fall: -0.05 still walks, -0.2 falls.
    if (fizik->velocity().y < kFallingBelow) {
        animator->setBool(walkParam, false);
        animator->setBool(fallParam, true);
    } else {
        animator->setBool(fallParam, false);
        animator->setBool(walkParam, true);
    }
}

void monster1script::onContactBegin(const Contact& c) {
    if (enemies::isCarrot(c)) enemies::carrotHit(game(), object(), dead);
}

void monster1script::onContactEnd(const Contact& c) {
    if (c.otherTag() == tags::Ground) {
        game().log().write(kLeftGroundLog);
        yerdedegil = true;
    }
}

void monster1script::describe(Describe<monster1script>& d) {
    d.priv("fizik", &monster1script::fizik)
        .pub("active", &monster1script::active)
        .priv("dead", &monster1script::dead)
        .priv("onetime", &monster1script::onetime)
        .priv("yerdedegil", &monster1script::yerdedegil)
        .priv("animator", &monster1script::animator)
        .needsOwnTag(sh::tags::Enemy).needsOwnLayer(sh::layers::LivingEnemies)
        .needsComponents({sh::Part::Body, sh::Part::Collider, sh::Part::Animator, sh::Part::Audio})
        .needsAnimatorParams({"walk", "fall"}, sh::Param::Bool).needsAnimatorParams({"dead"}, sh::Param::Trigger)
        .needsSounds({"hit"});
}

static Registered<monster1script> registered("monster1script");

}  // namespace sh
