/*
 * The contact callbacks set and clear active, and the fixed step reads it to add to time and set
 * the upward velocity; time is not reset between visits.
 */
#include "world/yer2script.h"

#include "common/names.h"

namespace {
constexpr float kRidingTime = 10;  // seconds of riding, summed over every visit
constexpr float kRise = 100;       // times the step duration, units per second
}  // namespace

void yer2script::onStart() { fizik = object().body(); }

void yer2script::fixedUpdate() {
    if (!active || !(time < kRidingTime)) return;
    const float step = game().time().fixedDeltaTime();
    time += step;
    // The step is a factor of the velocity itself: 0.02 s times 100 gives 2 units per second, so
    // another fixed step changes the climb speed.
    if (fizik) fizik->setVelocity(sh::Vec2{0, 1} * (step * kRise));
}

void yer2script::onContactStay(const sh::Contact& c) {
    if (c.otherTag() == sh::tags::Player) active = true;
}

void yer2script::onContactEnd(const sh::Contact& c) {
    if (c.otherTag() == sh::tags::Player) active = false;
}

void yer2script::describe(sh::Describe<yer2script>& d) {
    d.priv("time", &yer2script::time).priv("active", &yer2script::active).priv("fizik", &yer2script::fizik)
        .needsComponents({sh::Part::Body, sh::Part::Collider});
}

static sh::Registered<yer2script> registered("yer2script");
