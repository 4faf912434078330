/*
 * Sets active to 1 on the linked monster1script, which multiplies its walking speed by that value
 * and so stands still while it is 0.
 */
#include "enemies/makemonster1activescript.h"

#include "common/names.h"
#include "enemies/monster1script.h"

namespace sh {

void makemonster1activescript::onTriggerEnter(const Contact& c) {
    if (c.otherTag() != tags::Player || !onetime) return;
    // Cleared before the lookup, so an entry that finds no monster1script still uses up the zone.
    onetime = false;
    if (auto* m = monster1 ? monster1->get<monster1script>() : nullptr) m->active = 1;
}

void makemonster1activescript::describe(Describe<makemonster1activescript>& d) {
    d.hearsTriggersFrom({sh::tags::Player}).pub("monster1", &makemonster1activescript::monster1).priv("onetime", &makemonster1activescript::onetime)
        .needsComponents({sh::Part::TriggerArea}).needsFields({"monster1"});
}

static Registered<makemonster1activescript> registered("makemonster1activescript");

}  // namespace sh
