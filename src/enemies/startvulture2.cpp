/*
 * Shuttles a body vertically by setting its whole velocity in each physics step and flipping the
 * sign of hizyonu after each timed leg.
 */
#include "enemies/startvulture2.h"

#include "enemies/enemy_rules.h"

namespace sh {

namespace {
constexpr float kSpeed = 500;  // × Δt × hizyonu; −1 flies down
constexpr float kLeg = 10;     // seconds, exceeded before it reverses
}  // namespace

void startvulture2::onStart() { fizik = object().body(); }

void startvulture2::fixedUpdate() {
    const float dt = enemies::stepSeconds(game());
    time += dt;
    // Flipped before the velocity is set, so the new direction counts in this same step; a time
    // preset to 6 shortens the first leg to about 4 s.
    if (time > kLeg) {
        hizyonu = -hizyonu;
        time = 0;
    }
    if (fizik) fizik->setVelocity({0, kSpeed * dt * float(hizyonu)});
}

void startvulture2::describe(Describe<startvulture2>& d) {
    d.priv("fizik", &startvulture2::fizik)
        .pub("time", &startvulture2::time)
        .pub("hizyonu", &startvulture2::hizyonu)
        .needsComponents({sh::Part::Body});
}

static Registered<startvulture2> registered("startvulture2");

}  // namespace sh
