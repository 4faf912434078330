/*
 * Two one-shot flags guard the two reveals: each is cleared before its object is switched on, so
 * later entries or carrots do nothing more, and a null object still uses its flag up.
 */
#include "world/makeactive.h"

#include "common/names.h"
#include "player/tavsankontrol.h"

void makeactive::onTriggerEnter(const sh::Contact& c) {
    if (c.otherTag() != sh::tags::Player || !onetime) return;
    onetime = false;
    if (aa) aa->setActive(true);
}

void makeactive::update() {
    // Runs from the scene's start, whether or not the area was entered.
    if (tavsan != rabbitOf) {
        // Remembered whatever the lookup returns, so a null result is not tried again until tavsan
        // points elsewhere.
        rabbitOf = tavsan;
        rabbit = tavsan ? tavsan->get<tavsankontrol>() : nullptr;
    }
    if (rabbit && rabbit->havucsayisi > 0 && onetime2) {
        onetime2 = false;
        if (bb) bb->setActive(true);
    }
}

void makeactive::describe(sh::Describe<makeactive>& d) {
    d.hearsTriggersFrom({sh::tags::Player}).pub("aa", &makeactive::aa)
        .pub("bb", &makeactive::bb)
        .priv("onetime", &makeactive::onetime)
        .pub("tavsan", &makeactive::tavsan)
        .priv("onetime2", &makeactive::onetime2)
        .needsComponents({sh::Part::TriggerArea}).needsFields({"aa", "bb", "tavsan"});
}

static sh::Registered<makeactive> registered("makeactive");
