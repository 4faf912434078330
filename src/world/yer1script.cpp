/*
 * Sums frame time in canavarTime and moves against the sign of yon until the sum reaches 5.
 */
#include "world/yer1script.h"

void yer1script::update() {
    const float dt = game().time().deltaTime();
    canavarTime += dt;
    if (canavarTime < 5) {
        object().translate({dt * -4 * yon, 0, 0});
    } else {
        // The turning frame does not move.
        canavarTime = 0;
        // Any value but 1 becomes 1, so a starting yon of 2 doubles the speed for one leg.
        yon = yon == 1 ? -1 : 1;
    }
}

void yer1script::describe(sh::Describe<yer1script>& d) {
    d.pub("yon", &yer1script::yon).pub("canavarTime", &yer1script::canavarTime);
}

static sh::Registered<yer1script> registered("yer1script");
