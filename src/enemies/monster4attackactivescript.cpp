/*
 * Raises hiz to 2 on the linked monster4script while the player is inside; nothing here lowers it
 * again when the player leaves.
 */
#include "enemies/monster4attackactivescript.h"

#include "common/names.h"
#include "enemies/monster4script.h"

namespace sh {

namespace {
constexpr float kSprint = 2;
}  // namespace

void monster4attackactivescript::onTriggerStay(const Contact& c) {
    if (c.otherTag() != tags::Player) return;
    // Repeated on each stay event, so if a turn zone resets hiz to 1 meanwhile, the next event
    // restores the sprint.
    if (auto* m = monster4 ? monster4->get<monster4script>() : nullptr) m->hiz = kSprint;
    game().log().write(c.otherTag());
}

void monster4attackactivescript::describe(Describe<monster4attackactivescript>& d) {
    d.hearsTriggersFrom({sh::tags::Player}).pub("monster4", &monster4attackactivescript::monster4)
        .needsComponents({sh::Part::TriggerArea}).needsFields({"monster4"});
}

static Registered<monster4attackactivescript> registered("monster4attackactivescript");

}  // namespace sh
