/*
 * Runs the story scene that leads into level 16, with the timer and the skip button sharing one
 * target. The start step must set the time scale back to 1, because the timer counts game time and
 * would stand still at 0.
 */
#include "flow/menukontrol2.h"

#include <string>

#include "flow/scene_map.h"
#include "flow/story_timer.h"
#include "lives/saved_keys.h"

namespace {
constexpr float kLength = 23.75f;  // seconds before the scene moves on
}

// Entered from a completed level, where the time scale is 0.
void menukontrol2::onStart() { game().time().setTimeScale(1); }

void menukontrol2::update() {
    sh::story::tick(*this, time, onetime, button, kLength, [this] { return next(); });
}

void menukontrol2::skip() { sh::story::skip(*this, next()); }

// Level 16 is scene 3 × 15 + d: offset 1 gives 46, offset 3 gives 48.
std::optional<int> menukontrol2::next() const {
    const std::string age = game().prefs().getString(sh::keys::Age);
    return sh::scenemap::levelIndex(16, age);
}

void menukontrol2::describe(sh::Describe<menukontrol2>& d) {
    d.pub("time", &menukontrol2::time)
        .priv("onetime", &menukontrol2::onetime)
        .pub("button", &menukontrol2::button)
        .op("skip", &menukontrol2::skip)
        .needsFields({"button"}).needsScene(sh::scenemap::levelIndex(16, 1), sh::scenemap::levelIndex(16, 3));
}

static sh::Registered<menukontrol2> registered("menukontrol2");
