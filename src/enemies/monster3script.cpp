#include "enemies/monster3script.h"

#include "common/names.h"
#include "enemies/enemy_rules.h"

namespace sh {

namespace {
constexpr float kLeg = 5;            // P, seconds
constexpr float kSpeed = -200;       // K, × Δt × yon
constexpr float kScale = 1;          // m
constexpr float kThrowingPart = 3.3f;  // the first seconds of a leg, in which it may throw
constexpr float kReload = 4.8f;      // seconds, exceeded before the next throw
constexpr float kRockAfter = 0.3f;   // from "attack" to the rock
}  // namespace

void monster3script::onStart() {
    // Rocks also fly through dead bodies: a thrower killed in its wind-up has
    // its remains right where its rock appears.
    enemies::ignoreLayers(game(), {{layers::LivingEnemies, layers::LivingEnemies},
                                   {layers::ThrownCarrots, layers::Rocks},
                                   {layers::Rocks, layers::LivingEnemies},
                                   {layers::DeadBodies, layers::Rocks}});
    fizik = object().body();
    animator = object().animator();
}

void monster3script::fixedUpdate() {
    if (dead) {
        if (onetime) enemies::deathSequence(*this, fizik, animator, onetime);
        return;
    }
    const float dt = enemies::stepSeconds(game());
    canavarTime += dt;
    attacktoyon = canavarTime < kThrowingPart;  // the turn step counts as outside
    if (canavarTime < kLeg)
        enemies::patrolWalk(fizik, kSpeed, yon, dt);
    else
        enemies::patrolTurn(object(), canavarTime, yon, kScale);
    if (attack && attackactive && attacktoyon) {
        attack = false;
        attacktime = 0;
        if (animator) animator->setTrigger("attack");
        start(rockat());
    }
    attacktime += dt;
    if (attacktime > kReload) attack = true;
}

// Goes on if the thrower is killed meanwhile; ends with its removal.
Routine monster3script::rockat() {
    co_await seconds(kRockAfter);
    if (!rock) co_return;
    // At the thrower's own place. Scaling x by yon × scale x, as once planned,
    // mirrors the rock about x = 0 whenever the two disagree.
    const Vec3 p = object().position();
    game().instantiate(*rock, {p.x, p.y, 0}, 0);
}

void monster3script::onContactBegin(const Contact& c) {
    if (enemies::isCarrot(c)) enemies::carrotHit(game(), object(), dead);
}

void monster3script::describe(Describe<monster3script>& d) {
    d.priv("fizik", &monster3script::fizik)
        .pub("yon", &monster3script::yon)
        .pub("canavarTime", &monster3script::canavarTime)
        .priv("attacktime", &monster3script::attacktime)
        .priv("dead", &monster3script::dead)
        .priv("onetime", &monster3script::onetime)
        .priv("attack", &monster3script::attack)
        .priv("attacktoyon", &monster3script::attacktoyon)
        .pub("attackactive", &monster3script::attackactive)
        .priv("animator", &monster3script::animator)
        .pub("rock", &monster3script::rock)
        .needsOwnTag(sh::tags::Enemy).needsOwnLayer(sh::layers::LivingEnemies)
        .needsComponents({sh::Part::Body, sh::Part::Collider, sh::Part::Animator, sh::Part::Audio})
        .needsAnimatorParams({"attack", "dead"}, sh::Param::Trigger).needsSounds({"hit"}).needsFields({"rock"});
}

static Registered<monster3script> registered("monster3script");

}  // namespace sh
