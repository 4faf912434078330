/*
 * Reverses an enemy by negating its scale x, which monster4script reads back as its direction, and
 * resets the linked monster4 to walking speed on both entry and exit.
 */
#include "enemies/enemyconvert.h"

#include "common/names.h"
#include "enemies/monster4script.h"

namespace sh {

namespace {
constexpr float kWalking = 1;
}  // namespace

void enemyconvert::walkAgain() {
    if (auto* m = monster4 ? monster4->get<monster4script>() : nullptr) m->hiz = kWalking;
}

void enemyconvert::onTriggerEnter(const Contact& c) {
    if (c.otherTag() != tags::Enemy) return;
    // The linked monster slows here even when the enemy that entered is a different one.
    walkAgain();
    const Vec3 s = c.other.localScale();
    c.other.setLocalScale({-s.x, s.y, 0});
}

void enemyconvert::onTriggerExit(const Contact& c) {
    if (c.otherTag() == tags::Enemy) walkAgain();
}

void enemyconvert::describe(Describe<enemyconvert>& d) {
    d.hearsTriggersFrom({sh::tags::Enemy}).pub("monster4", &enemyconvert::monster4)
        .needsComponents({sh::Part::TriggerArea}).needsFields({"monster4"});
}

static Registered<enemyconvert> registered("enemyconvert");

}  // namespace sh
