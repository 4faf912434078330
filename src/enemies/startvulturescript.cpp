/*
 * Shuttles a body along x, flipping the velocity's sign and the picture together after each timed
 * leg, so the starting scale must already match the starting hizyonu.
 */
#include "enemies/startvulturescript.h"

#include "enemies/enemy_rules.h"

namespace sh {

namespace {
constexpr float kSpeed = 500;  // × Δt × hizyonu
constexpr float kLeg = 10;     // seconds, exceeded before it reverses
constexpr float kDrawnHeight = 2;
}  // namespace

void startvulturescript::onStart() { fizik = object().body(); }

void startvulturescript::fixedUpdate() {
    const float dt = enemies::stepSeconds(game());
    time += dt;
    if (time > kLeg) {
        hizyonu = -hizyonu;
        time = 0;
        const Vec3 s = object().localScale();
        // Scale x keeps its size and changes sign, while y is fixed at 2 from the first reversal
        // on: (1.5, 1.5) becomes (-1.5, 2), then (1.5, 2).
        object().setLocalScale({-s.x, kDrawnHeight, 0});
    }
    if (fizik) fizik->setVelocity({kSpeed * dt * float(hizyonu), 0});
}

void startvulturescript::describe(Describe<startvulturescript>& d) {
    d.priv("fizik", &startvulturescript::fizik)
        .pub("time", &startvulturescript::time)
        .pub("hizyonu", &startvulturescript::hizyonu)
        .needsComponents({sh::Part::Body});
}

static Registered<startvulturescript> registered("startvulturescript");

}  // namespace sh
