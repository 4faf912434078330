/*
 * Turns a rabbit's touch into one more carrot. The living toucher only opens the way: the count
 * goes to the rabbit found by name, whose sound is played and whose total is written to the
 * counter text. The pickup destroys itself last.
 */
#include "player/havucscript.h"

#include <string>

#include "common/names.h"
#include "common/sound.h"
#include "player/tavsankontrol.h"

void havucscript::onTriggerEnter(const sh::Contact& c) {
    if (c.otherTag() != sh::tags::Player) return;
    const tavsankontrol* toucher = c.other.get<tavsankontrol>();
    if (!toucher || toucher->dead) return;
    sh::Game& g = game();
    sh::Object* rabbit = g.find(sh::names::Rabbit);
    tavsankontrol* carrier = rabbit ? rabbit->get<tavsankontrol>() : nullptr;
    // Without a carrier the pickup stays in place, since the destroy comes after this return.
    if (!carrier) return;
    // The level end's audio source plays the pickup sounds.
    if (sh::Object* finish = g.find(sh::names::FinishPlace)) sh::playEffect(g, finish->audio(), carrier->collect);
    ++carrier->havucsayisi;
    if (sh::Object* counter = g.findWithTag(sh::tags::CarrotCounter); counter && counter->text())
        counter->text()->setText(std::to_string(carrier->havucsayisi));
    g.destroy(object());
}

void havucscript::describe(sh::Describe<havucscript>& d) {
    d.hearsTriggersFrom({sh::tags::Player}).needsComponents({sh::Part::TriggerArea}).needsObject(sh::names::Rabbit, "tavsankontrol")
        .needsObject(sh::names::FinishPlace, "levelfinishscript").needsTag(sh::tags::CarrotCounter, sh::Part::Text);
}

static sh::Registered<havucscript> registered("havucscript");
