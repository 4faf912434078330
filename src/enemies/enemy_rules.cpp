/*
 * Shared steps of enemy behaviours: patrolling, reacting to a carrot and dying. The caller owns
 * the state (timer, direction, dead and onetime flags) and passes it by reference, so these
 * functions keep nothing between calls. carrotHit marks the death, and deathSequence, called later
 * by the behaviour, carries it out.
 */
#include "enemies/enemy_rules.h"

#include "common/names.h"
#include "common/sound.h"

namespace sh::enemies {

namespace {
constexpr const char* kHitSound = "hit";
constexpr const char* kDeadTrigger = "dead";
}  // namespace

void ignoreLayers(Game& game, std::initializer_list<std::pair<int, int>> pairs) {
    for (auto [a, b] : pairs) game.physics().ignoreLayerCollision(a, b, true);
}

bool isCarrot(const Contact& c) { return c.otherTag() == tags::Carrot; }

void playSound(Game& game, Object& self, std::string_view name) {
    // Checking the switch first avoids loading a clip that would not be played.
    if (soundOn(game)) playEffect(game, self.audio(), game.loadSound(name));
}

void carrotHit(Game& game, Object& self, bool& dead, bool withSound) {
    self.setLayer(layers::DeadBodies);
    if (withSound) playSound(game, self, kHitSound);
    dead = true;
}

Collider* colliderOfShape(Object& o, std::string_view shape) {
    // Colliders are numbered from 0 and the first null ends the search.
    for (int i = 0; Collider* c = o.collider(i); ++i)
        if (c->shape() == shape) return c;
    return nullptr;
}

void stopTouchingRabbit(Game& game, Object& self) {
    Object* rabbit = game.find(names::Rabbit);
    if (!rabbit) return;
    Collider* capsule = colliderOfShape(*rabbit, "capsule");
    Collider* own = colliderOfShape(self, "polygon");
    if (capsule && own) game.physics().ignoreCollision(*capsule, *own, true);
}

// The coroutine holds references across the wait, so both objects must outlive it.
Routine destroyFunction(Game& game, Object& enemy) {
    co_await seconds(kRemainsSeconds);
    game.destroy(enemy);
}

void deathSequence(Behaviour& self, Body* fizik, Animator* animator, bool& onetime,
                   std::initializer_list<std::string_view> boolsOff) {
    // Cleared first, so the caller's guard can't start a second removal.
    onetime = false;
    if (fizik) fizik->setVelocity({0, 0});
    if (animator) {
        for (auto name : boolsOff) animator->setBool(name, false);
        animator->setTrigger(kDeadTrigger);
    }
    self.start(destroyFunction(self.game(), self.object()));
}

void patrolWalk(Body* fizik, float K, int yon, float dt) {
    if (fizik) fizik->setVelocity({K * dt * float(yon), fizik->velocity().y});
}

void patrolTurn(Object& self, float& canavarTime, int& yon, float m) {
    canavarTime = 0;
    // The exact comparison relies on the scale having been set from this same m. Any mismatch
    // falls to the else branch, which resets to scale m and yon 1.
    if (yon == 1 && self.localScale().x == m) {
        self.setLocalScale({-m, m, 0});
        yon = -1;
    } else {
        self.setLocalScale({m, m, 0});
        yon = 1;
    }
}

bool timedPatrol(Object& self, Body* fizik, float& canavarTime, int& yon, float P, float K, float m, float dt) {
    canavarTime += dt;
    // With P = 5 and 0.02 s steps, about 250 steps pass per leg; the turning step leaves the
    // velocity untouched.
    if (canavarTime < P) {
        patrolWalk(fizik, K, yon, dt);
        return false;
    }
    patrolTurn(self, canavarTime, yon, m);
    return true;
}

}  // namespace sh::enemies
