/*
 * Runs the story scene that leads into level 1. The frame timer and the skip button both take
 * their target from next(), which reads the saved age group at the moment of the move.
 */
#include "flow/menukontrol.h"

#include <string>

#include "flow/scene_map.h"
#include "flow/story_timer.h"
#include "lives/saved_keys.h"

namespace {
constexpr float kLength = 22.0f;  // seconds before the scene moves on
}

void menukontrol::update() {
    sh::story::tick(*this, time, onetime, button, kLength, [this] { return next(); });
}

void menukontrol::skip() { sh::story::skip(*this, next()); }

// Level 1 is scene 3 × 0 + d, so offset 2 gives scene 2; without an age offset the result is
// empty.
std::optional<int> menukontrol::next() const {
    const std::string age = game().prefs().getString(sh::keys::Age);
    return sh::scenemap::levelIndex(1, age);
}

void menukontrol::describe(sh::Describe<menukontrol>& d) {
    d.pub("time", &menukontrol::time)
        .priv("onetime", &menukontrol::onetime)
        .pub("button", &menukontrol::button)
        .op("skip", &menukontrol::skip)
        .needsFields({"button"}).needsScene(sh::scenemap::levelIndex(1, 1), sh::scenemap::levelIndex(1, 3));
}

static sh::Registered<menukontrol> registered("menukontrol");
