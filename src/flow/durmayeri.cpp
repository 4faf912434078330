/*
 * Sets the idle flag of the tavsangirisscript on a Player-tagged object entering the trigger;
 * other objects, and players without that component, are ignored.
 */
#include "flow/durmayeri.h"

#include "common/names.h"
#include "flow/tavsangirisscript.h"

void durmayeri::onTriggerEnter(const sh::Contact& c) {
    if (c.otherTag() != sh::tags::Player) return;
    if (auto* rabbit = c.other.get<tavsangirisscript>()) rabbit->idle = true;
}

void durmayeri::describe(sh::Describe<durmayeri>& d) {
    d.hearsTriggersFrom({sh::tags::Player}).needsComponents({sh::Part::TriggerArea});
}

static sh::Registered<durmayeri> registered("durmayeri");
