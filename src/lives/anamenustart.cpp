/*
 * Drives the start menu from the preference store. Starting up fills in the defaults that are
 * still absent, and whether an age is already saved decides between the age panel and the start
 * button. Picking an age only holds it in yas and reveals the confirm button; confirming turns it
 * into a group letter, saves that and swaps the panel for the start button. The quit dialog works
 * independently: the back key opens it, and its two answers quit the game or hide it again. Widget
 * pointers are tested before use, so an unset one merely skips its own step.
 */
#include "lives/anamenustart.h"

#include <string>
#include <string_view>

#include "flow/scene_map.h"
#include "lives/saved_keys.h"
#include "lives/texts.h"

namespace {

/// The age group saved for an age; empty for 100 and more, which saves nothing.
std::string_view ageGroup(int age) {
    // The tests run upwards, so each needs only its upper bound: 14 gives b, 28 gives a, 29 gives
    // b again and 60 gives c. Zero and negative ages end in the first c.
    if (age <= 12) return "c";
    if (age < 15) return "b";
    if (age <= 28) return "a";
    if (age < 60) return "b";
    if (age < 100) return "c";
    return {};
}

}  // namespace

void anamenustart::onStart() {
    sh::Game& g = game();
    g.time().setTimeScale(1);
    g.ads().initialise();  // whether or not the network is reachable
    yastextim();
    cikistext();

    sh::Preferences& prefs = g.prefs();
    // The presence of the key, not its value, marks the question as answered, so the panel and the
    // start button are set to opposite states.
    const bool asked = prefs.hasKey(sh::keys::Age);
    if (agePlace) agePlace->setActive(!asked);
    if (startButton) startButton->setActive(asked);

    // Reset unconditionally, unlike the keys below, which are written only when absent so that the
    // player's switches and lost lives survive a restart.
    prefs.setInt(sh::keys::RestartCounter, 0);
    if (!prefs.hasKey(sh::keys::SoundSwitch)) prefs.setInt(sh::keys::SoundSwitch, 1);
    if (!prefs.hasKey(sh::keys::MusicSwitch)) prefs.setInt(sh::keys::MusicSwitch, 1);
    if (!prefs.hasKey(sh::keys::Lives)) prefs.setInt(sh::keys::Lives, sh::keys::MaxLives);
    // The first slot alone decides for all five.
    if (!prefs.hasKey(sh::keys::DeathSlot[0]))
        for (const char* slot : sh::keys::DeathSlot) prefs.setString(slot, sh::keys::EmptySlot);
}

void anamenustart::update() {
    // The back key never leaves the start menu; it only asks.
    if (game().input().keyDown("Escape") && cikisyeri) cikisyeri->setActive(true);
}

// May be called repeatedly; the last pick wins, and nothing reaches the preferences before
// yasSecimiOnay().
void anamenustart::yasSecimi(int secilenyas) {
    if (onayButton) onayButton->setActive(true);
    yas = secilenyas;
    if (agetext) agetext->setText(std::to_string(secilenyas));
}

// Hides only the confirm button; yas and the displayed age keep the last pick.
void anamenustart::yasSecimiRet() {
    if (onayButton) onayButton->setActive(false);
}

void anamenustart::yasSecimiOnay() {
    // The letter is stored, not the number: 20 is saved as "a".
    const std::string_view group = ageGroup(yas);
    if (!group.empty()) game().prefs().setString(sh::keys::Age, group);
    // The gate closes also when nothing was saved; it opens again at the next start.
    if (onayButton) onayButton->setActive(false);
    if (agePlace) agePlace->setActive(false);
    if (startButton) startButton->setActive(true);
}

void anamenustart::StartFunction() { game().scenes().load(sh::scenemap::LevelSelect); }

void anamenustart::confirm() { game().app().quit(); }

void anamenustart::close() {
    if (cikisyeri) cikisyeri->setActive(false);
}

// Called from onStart() only, so the language is read once each time the menu starts.
void anamenustart::yastextim() {
    const auto text = sh::texts::lookup(sh::texts::Message::AgeQuestion, game().app().systemLanguage());
    if (yassorusutext) yassorusutext->setText(std::string(text));
}

void anamenustart::cikistext() {
    const auto text = sh::texts::lookup(sh::texts::Message::QuitQuestion, game().app().systemLanguage());
    if (cikistextim) cikistextim->setText(std::string(text));
}

void anamenustart::describe(sh::Describe<anamenustart>& d) {
    d.pub("agePlace", &anamenustart::agePlace)
        .pub("startButton", &anamenustart::startButton)
        .pub("onayButton", &anamenustart::onayButton)
        .pub("cikisyeri", &anamenustart::cikisyeri)
        .pub("agetext", &anamenustart::agetext)
        .pub("yassorusutext", &anamenustart::yassorusutext)
        .pub("cikistextim", &anamenustart::cikistextim)
        .priv("yas", &anamenustart::yas)
        .op("yasSecimi", &anamenustart::yasSecimi)
        .op("yasSecimiRet", &anamenustart::yasSecimiRet)
        .op("yasSecimiOnay", &anamenustart::yasSecimiOnay)
        .op("StartFunction", &anamenustart::StartFunction)
        .op("confirm", &anamenustart::confirm)
        .op("close", &anamenustart::close)
        .needsFields({"agePlace", "startButton", "onayButton", "cikisyeri", "agetext", "yassorusutext", "cikistextim"})
        .needsScene(sh::scenemap::LevelSelect);
}

static sh::Registered<anamenustart> registered("anamenustart");
