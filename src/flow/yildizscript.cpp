/*
 * Reacts when the player enters the star's trigger area. The count lives on the rabbit's
 * tavsankontrol, so the stars it touches share it, and the new count picks the indicator's
 * animation before the star destroys its own object.
 */
#include "flow/yildizscript.h"

#include "common/names.h"
#include "common/sound.h"
#include "player/tavsankontrol.h"

void yildizscript::onTriggerEnter(const sh::Contact& c) {
    if (c.otherTag() != sh::tags::Player) return;
    auto* player = c.other.get<tavsankontrol>();
    if (!player) return;  // the scripted story rabbit collects nothing
    sh::Game& g = game();
    if (!player->dead) {
        sh::Object* finish = g.find(sh::names::FinishPlace);
        // Played through the finish object's source, not one on the star, which may be destroyed
        // at the end of this call.
        sh::playEffect(g, finish ? finish->audio() : nullptr, player->starSound);
    }
    // A dead rabbit's touch still counts, silently.
    ++player->starsayisi;
    const char* trigger = nullptr;
    // Already raised, so the first star gives 1; from 4 on the count still grows, but nothing else
    // happens.
    switch (player->starsayisi) {
        case 1: trigger = "yildizanim1"; break;
        case 2: trigger = "yildizanim2"; break;
        case 3: trigger = "yildizanim3"; break;
        default: return;  // a fourth star stays where it is
    }
    if (sh::Object* indicator = g.find(sh::names::StarIndicator))
        if (sh::Animator* a = indicator->animator()) a->setTrigger(trigger);
    g.destroy(object());
}

void yildizscript::describe(sh::Describe<yildizscript>& d) {
    d.hearsTriggersFrom({sh::tags::Player}).needsComponents({sh::Part::TriggerArea}).needsObject(sh::names::FinishPlace, "levelfinishscript")
        .needsAnimatorParamsOf(sh::names::StarIndicator, {"yildizanim1", "yildizanim2", "yildizanim3"}, sh::Param::Trigger);
}

static sh::Registered<yildizscript> registered("yildizscript");
