/*
 * Sets attackactive on the linked monster6script when the player enters; the monster's next living
 * physics step acts on it, and nothing here clears it, so leaving does not call off the explosion.
 */
#include "enemies/monster6attack.h"

#include "common/names.h"
#include "enemies/monster6script.h"

namespace sh {

void monster6attack::onTriggerEnter(const Contact& c) {
    if (c.otherTag() != tags::Player) return;
    if (auto* m = monster6 ? monster6->get<monster6script>() : nullptr) m->attackactive = true;
}

void monster6attack::describe(Describe<monster6attack>& d) {
    d.hearsTriggersFrom({sh::tags::Player}).pub("monster6", &monster6attack::monster6)
        .needsComponents({sh::Part::TriggerArea}).needsFields({"monster6"});
}

static Registered<monster6attack> registered("monster6attack");

}  // namespace sh
