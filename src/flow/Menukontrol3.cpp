#include "flow/Menukontrol3.h"

#include "common/age.h"
#include "flow/scene_map.h"
#include "flow/story_timer.h"
#include "lives/saved_keys.h"

namespace {
constexpr float kLength = 21.0f;  // seconds before the scene moves on
}

// Entered from a completed level, where the time scale is 0.
void Menukontrol3::onStart() { game().time().setTimeScale(1); }

void Menukontrol3::update() {
    sh::story::tick(*this, time, onetime, button, kLength, [this] { return next(); });
}

void Menukontrol3::skip() { sh::story::skip(*this, next()); }

std::optional<int> Menukontrol3::next() const {
    // Every age group returns to the level map; without one nothing follows.
    if (!sh::ageOffset(game().prefs().getString(sh::keys::Age))) return std::nullopt;
    return sh::scenemap::LevelSelect;
}

void Menukontrol3::describe(sh::Describe<Menukontrol3>& d) {
    d.pub("time", &Menukontrol3::time)
        .priv("onetime", &Menukontrol3::onetime)
        .pub("button", &Menukontrol3::button)
        .op("skip", &Menukontrol3::skip)
        .needsFields({"button"}).needsScene(sh::scenemap::LevelSelect);
}

static sh::Registered<Menukontrol3> registered("Menukontrol3");
