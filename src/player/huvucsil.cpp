/*
 * Destroys whatever enters its trigger with the carrot tag and stays in place itself for the next
 * one.
 */
#include "player/huvucsil.h"

#include "common/names.h"

void huvucsil::onTriggerEnter(const sh::Contact& c) {
    if (c.otherTag() == sh::tags::Carrot) game().destroy(c.other);
}

void huvucsil::describe(sh::Describe<huvucsil>& d) {
    d.hearsTriggersFrom({sh::tags::Carrot}).needsComponents({sh::Part::TriggerArea});
}

static sh::Registered<huvucsil> registered("huvucsil");
