/*
 * Connects the level's menu buttons to the game clock, the saved preferences and the scene loader.
 * A pause is a time scale of 0 with the panel shown in place of the stop button; the stop button,
 * the back key and a change of application state lead to it, each only while the rabbit lives and
 * the level is unfinished. Those two facts are looked up afresh on other objects, not kept here.
 * The crosses follow the saved sound switch.
 */
#include "flow/uimenu.h"

#include <initializer_list>
#include <string>

#include "common/names.h"
#include "flow/levelfinishscript.h"
#include "flow/scene_map.h"
#include "lives/ZemraReklami.h"
#include "lives/saved_keys.h"
#include "lives/texts.h"
#include "player/tavsankontrol.h"

// A switch value other than 0 or 1 leaves the crosses as the scene has them.
void uimenu::onStart() {
    levelfailedlanguage();
    levelfinishlanguage();
    const int sound = game().prefs().getInt(sh::keys::SoundSwitch);
    if (sound == 1) showCrosses(false);
    else if (sound == 0) showCrosses(true);
}

void uimenu::update() {
    // A finished level stays finished: the back key does not pause it behind its panel.
    if (game().input().keyDown("Escape") && !playerDead() && !levelFinished()) pause();
}

void uimenu::onApplicationPause(bool) {
    // Going to the background and coming back both pause a running level.
    if (!playerDead() && !levelFinished()) pause();
}

void uimenu::stopButtonFunction() {
    if (!playerDead() && !levelFinished()) pause();
}

// Undoes pause() piece by piece; the time scale goes to 1, whatever it was before the pause.
void uimenu::resumeButtonFunction() {
    if (stoppedButtons) stoppedButtons->setActive(false);
    if (stopButton) stopButton->object().setActive(true);
    game().time().setTimeScale(1);
}

// The count is kept in the preferences, not in a field, so that it carries over the reload of the
// scene.
void uimenu::restartButtonFunction() {
    sh::Preferences& prefs = game().prefs();
    prefs.setInt(sh::keys::RestartCounter, prefs.getInt(sh::keys::RestartCounter) + 1);
    game().scenes().load(game().scenes().currentIndex());
}

// Flips the saved switch between 0 and 1 and moves the crosses with it; with another value a press
// does nothing.
void uimenu::musicButtonFunction() {
    sh::Preferences& prefs = game().prefs();
    const int sound = prefs.getInt(sh::keys::SoundSwitch);
    if (sound == 0) {
        showCrosses(false);
        prefs.setInt(sh::keys::SoundSwitch, 1);
    } else if (sound == 1) {
        showCrosses(true);
        prefs.setInt(sh::keys::SoundSwitch, 0);
    }
}

void uimenu::goToMenuButtonFunction() { game().scenes().load(sh::scenemap::LevelSelect); }

// Scene 5 leads to 8, the same age group's next level; 43 to 45 lead to the midway story, 88 to 90
// to the final one.
void uimenu::nextLevelFuntion() {
    game().scenes().load(sh::scenemap::nextScene(game().scenes().currentIndex()));
}

// Hands the request to the advert behaviour on the camera, which shows a ready video in its own
// frame step or puts up a warning. Without the camera or that behaviour the press does nothing.
void uimenu::reklamizle() {
    if (sh::Object* camera = game().find(sh::names::MainCamera))
        if (auto* ads = camera->get<ZemraReklami>()) ads->RewardedReklamGoster();
}

void uimenu::levelfailedlanguage() {
    const auto text = sh::texts::lookup(sh::texts::Message::LevelFailed, game().app().systemLanguage());
    if (levelfailed) levelfailed->setText(std::string(text));
}

// One lookup in the system language serves all four titles; unset ones are skipped.
void uimenu::levelfinishlanguage() {
    const auto text = sh::texts::lookup(sh::texts::Message::LevelCompleted, game().app().systemLanguage());
    for (sh::Text* t : {levelcompleted0yildiz, levelcompleted1yildiz, levelcompleted2yildiz, levelcompleted3yildiz})
        if (t) t->setText(std::string(text));
}

// Repeating it while paused changes nothing, so a second press of the back key does not resume the
// game.
void uimenu::pause() {
    if (stopButton) stopButton->object().setActive(false);
    if (stoppedButtons) stoppedButtons->setActive(true);
    game().time().setTimeScale(0);
}

void uimenu::showCrosses(bool on) {
    for (sh::Image* c : {carpi, carpi2, carpi3, carpi4, carpi5, carpi6})
        if (c) c->object().setActive(on);
}

// A missing rabbit, or one without tavsankontrol, counts as alive, so pausing still works.
bool uimenu::playerDead() {
    sh::Object* rabbit = game().find(sh::names::Rabbit);
    auto* player = rabbit ? rabbit->get<tavsankontrol>() : nullptr;
    return player && player->dead;
}

// In the same way, a missing finish place counts as an unfinished level.
bool uimenu::levelFinished() {
    sh::Object* finish = game().find(sh::names::FinishPlace);
    auto* end = finish ? finish->get<levelfinishscript>() : nullptr;
    return end && end->bolumbitti;
}

// nextScene itself is passed as the rule for the following scene, so this declaration and
// nextLevelFuntion cannot drift apart.
void uimenu::describe(sh::Describe<uimenu>& d) {
    d.pub("stopButton", &uimenu::stopButton)
        .pub("stoppedButtons", &uimenu::stoppedButtons)
        .pub("carpi", &uimenu::carpi)
        .pub("carpi2", &uimenu::carpi2)
        .pub("carpi3", &uimenu::carpi3)
        .pub("carpi4", &uimenu::carpi4)
        .pub("carpi5", &uimenu::carpi5)
        .pub("carpi6", &uimenu::carpi6)
        .pub("levelcompleted0yildiz", &uimenu::levelcompleted0yildiz)
        .pub("levelcompleted1yildiz", &uimenu::levelcompleted1yildiz)
        .pub("levelcompleted2yildiz", &uimenu::levelcompleted2yildiz)
        .pub("levelcompleted3yildiz", &uimenu::levelcompleted3yildiz)
        .pub("levelfailed", &uimenu::levelfailed)
        .op("stopButtonFunction", &uimenu::stopButtonFunction)
        .op("resumeButtonFunction", &uimenu::resumeButtonFunction)
        .op("restartButtonFunction", &uimenu::restartButtonFunction)
        .op("musicButtonFunction", &uimenu::musicButtonFunction)
        .op("goToMenuButtonFunction", &uimenu::goToMenuButtonFunction)
        .op("nextLevelFuntion", &uimenu::nextLevelFuntion)
        .op("reklamizle", &uimenu::reklamizle)
        .op("levelfailedlanguage", &uimenu::levelfailedlanguage)
        .op("levelfinishlanguage", &uimenu::levelfinishlanguage)
        .needsFields({"stopButton", "stoppedButtons", "levelcompleted0yildiz", "levelcompleted1yildiz",
                      "levelcompleted2yildiz", "levelcompleted3yildiz", "levelfailed"})
        .needsObject(sh::names::Rabbit, "tavsankontrol").needsObject(sh::names::FinishPlace, "levelfinishscript")
        .needsObject(sh::names::MainCamera, "ZemraReklami")
        .needsScene(sh::scenemap::LevelSelect).needsSceneAfter(sh::scenemap::nextScene);
}

static sh::Registered<uimenu> registered("uimenu");
