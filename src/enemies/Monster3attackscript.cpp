/*
 * Relays the player's entry into and exit from a trigger area to a thrower on another object, by
 * switching its attackactive flag. Contacts with other tags change nothing.
 */
#include "enemies/Monster3attackscript.h"

#include "common/names.h"
#include "enemies/monster3script.h"

namespace sh {

// Looks the thrower up on each call; an unset field or an object without that behaviour makes the
// call do nothing.
void Monster3attackscript::arm(bool on) {
    // The field shares the thrower class's name, hence the qualified type.
    if (auto* m = monster3script ? monster3script->get<sh::monster3script>() : nullptr) m->attackactive = on;
}

void Monster3attackscript::onTriggerEnter(const Contact& c) {
    if (c.otherTag() == tags::Player) arm(true);
}

void Monster3attackscript::onTriggerExit(const Contact& c) {
    if (c.otherTag() == tags::Player) arm(false);
}

void Monster3attackscript::describe(Describe<Monster3attackscript>& d) {
    d.hearsTriggersFrom({sh::tags::Player}).pub("monster3script", &Monster3attackscript::monster3script)
        .needsComponents({sh::Part::TriggerArea}).needsFields({"monster3script"});
}

static Registered<Monster3attackscript> registered("Monster3attackscript");

}  // namespace sh
