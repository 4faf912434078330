/*
 * Completes a level when the living player enters the trigger. It marks the level finished, plays
 * the sound and asks for an advert, then needs a stored age group to go on. With one, it freezes
 * time, raises the saved progress and star record, and shows the panel matching the stars.
 */
#include "flow/levelfinishscript.h"

#include <string>

#include "common/age.h"
#include "common/names.h"
#include "common/sound.h"
#include "flow/scene_map.h"
#include "lives/saved_keys.h"
#include "lives/yodo.h"
#include "player/tavsankontrol.h"

void levelfinishscript::onTriggerEnter(const sh::Contact& c) {
    if (c.otherTag() != sh::tags::Player) return;
    auto* player = c.other.get<tavsankontrol>();
    // A dead rabbit's body falling in completes nothing: its failed panel is on the way.
    if (player && player->dead) return;
    sh::Game& g = game();
    // Set before the age check, so the level counts as finished even when nothing is saved.
    bolumbitti = true;
    if (sh::soundOn(g))
        if (sh::AudioSource* a = object().audio()) a->playOneShot(g.loadSound("levelComplete"));
    if (sh::Object* place = g.find(sh::names::AdvertPlace))
        if (auto* ads = place->get<yodo>()) ads->ShowAds();

    sh::Preferences& prefs = g.prefs();
    const auto d = sh::ageOffset(prefs.getString(sh::keys::Age));
    if (!d) return;  // no age group: no freeze, no saving, no panel
    // Time stays stopped from here; the scenes that follow set the scale back to 1 in their own
    // onStart().
    g.time().setTimeScale(0);

    const int i = g.scenes().currentIndex();
    const int unlock = sh::scenemap::levelToUnlock(i, *d);
    // The record only rises, so replaying an early level does not lock later ones again.
    if (prefs.getInt(sh::keys::HighestLevel) < unlock) prefs.setInt(sh::keys::HighestLevel, unlock);
    const int n = sh::scenemap::levelNumber(i, *d);
    if (sh::Object* rabbit = g.find(sh::names::Rabbit))
        if (auto* r = rabbit->get<tavsankontrol>()) {
            const std::string key = sh::keys::starRecord(n);
            // Keeps the best result: with 2 stars on record, a run with 1 changes nothing and a
            // run with 3 stores 3.
            if (prefs.getInt(key) < r->starsayisi) prefs.setInt(key, r->starsayisi);
        }

    // A Player-tagged object without tavsankontrol gets this far too, but has no star count to
    // choose a panel by.
    if (i == sh::scenemap::IntroStory || !player) return;
    sh::Object* panel = nullptr;
    switch (player->starsayisi) {
        case 0: panel = yildiz0; break;
        case 1: panel = yildiz1; break;
        case 2: panel = yildiz2; break;
        case 3: panel = yildiz3; break;
        default: break;
    }
    // Stays null for a star count outside 0 to 3 or an unassigned field; then no panel opens.
    if (panel) panel->setActive(true);
}

void levelfinishscript::describe(sh::Describe<levelfinishscript>& d) {
    d.hearsTriggersFrom({sh::tags::Player}).pub("yildiz0", &levelfinishscript::yildiz0)
        .pub("yildiz1", &levelfinishscript::yildiz1)
        .pub("yildiz2", &levelfinishscript::yildiz2)
        .pub("yildiz3", &levelfinishscript::yildiz3)
        .pub("bolumbitti", &levelfinishscript::bolumbitti)
        .needsComponents({sh::Part::TriggerArea, sh::Part::Audio}).needsSounds({"levelComplete"})
        .needsFields({"yildiz0", "yildiz1", "yildiz2", "yildiz3"})
        .needsObject(sh::names::AdvertPlace, "yodo").needsObject(sh::names::Rabbit, "tavsankontrol")
        // Its level arithmetic saves level numbers past thirty anywhere else.
        .needsOwnSceneIn(sh::scenemap::FirstLevelScene, sh::scenemap::LastLevelScene);
}

static sh::Registered<levelfinishscript> registered("levelfinishscript");
