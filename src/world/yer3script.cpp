/*
 * Sums frame time in canavarTime and moves along the sign of yon until the sum reaches 5.
 */
#include "world/yer3script.h"

void yer3script::update() {
    const float dt = game().time().deltaTime();
    canavarTime += dt;
    if (canavarTime < 5) {
        object().translate({0, dt * 4 * yon, 0});
    } else {
        // The turning frame does not move.
        canavarTime = 0;
        // Any value but 1 becomes 1, so a starting yon of 2 doubles the speed for one leg.
        yon = yon == 1 ? -1 : 1;
    }
}

void yer3script::describe(sh::Describe<yer3script>& d) {
    d.pub("yon", &yer3script::yon).pub("canavarTime", &yer3script::canavarTime);
}

static sh::Registered<yer3script> registered("yer3script");
