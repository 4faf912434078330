/*
 * Moves an enemy whose direction and speed are both steered from outside: turn zones mirror its
 * scale, and zones write hiz. Each living physics step sets the velocity from yon and hiz, picks
 * the matching animation, then takes yon from the scale for the following step. A carrot contact
 * sets dead, and the next step runs the death sequence once in place of all this.
 */
#include "enemies/monster4script.h"

#include "common/names.h"
#include "enemies/enemy_rules.h"

namespace sh {

namespace {
constexpr float kWalk = -250;  // × Δt × yon, times hiz
constexpr float kWalking = 1;  // the hiz that shows "walk"; any other shows "fast"
}  // namespace

void monster4script::onStart() {
    enemies::ignoreLayers(game(), {{layers::LivingEnemies, layers::LivingEnemies}});
    fizik = object().body();
    animator = object().animator();
    if (animator) {
        walkParam = animator->param("walk");
        fastParam = animator->param("fast");
    }
}

void monster4script::fixedUpdate() {
    if (!dead) {
        // With a step of 0.02 s and yon 1, hiz 1 gives -5 along x and hiz 2 gives -10; a scale x
        // of exactly -1 makes yon -1 and flips the sign.
        if (fizik)
            fizik->setVelocity({hiz * (kWalk * enemies::stepSeconds(game()) * float(yon)), fizik->velocity().y});
        animasyonkontrol();
        // Read after the velocity is set: a new scale shows from the step after next.
        yon = object().localScale().x == -1 ? -1 : 1;
    } else if (onetime) {
        enemies::deathSequence(*this, fizik, animator, onetime, {"walk", "fast"});
    }
}

void monster4script::animasyonkontrol() {
    if (!animator) return;
    // Exact comparison works because the zones assign the whole values 1 and 2; a hiz of 1.5 would
    // show "fast".
    if (hiz == kWalking) {
        animator->setBool(walkParam, true);
        animator->setBool(fastParam, false);
    } else {
        animator->setBool(walkParam, false);
        animator->setBool(fastParam, true);
    }
}

void monster4script::onContactBegin(const Contact& c) {
    if (enemies::isCarrot(c)) enemies::carrotHit(game(), object(), dead);
}

void monster4script::describe(Describe<monster4script>& d) {
    d.priv("fizik", &monster4script::fizik)
        .pub("yon", &monster4script::yon)
        .pub("hiz", &monster4script::hiz)
        .priv("dead", &monster4script::dead)
        .priv("onetime", &monster4script::onetime)
        .priv("animator", &monster4script::animator)
        .needsOwnTag(sh::tags::Enemy).needsOwnLayer(sh::layers::LivingEnemies)
        .needsComponents({sh::Part::Body, sh::Part::Collider, sh::Part::Animator, sh::Part::Audio})
        .needsAnimatorParams({"walk", "fast"}, sh::Param::Bool).needsAnimatorParams({"dead"}, sh::Param::Trigger)
        .needsSounds({"hit"});
}

static Registered<monster4script> registered("monster4script");

}  // namespace sh
