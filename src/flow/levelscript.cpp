#include "flow/levelscript.h"

#include <string>

#include "flow/scene_map.h"
#include "lives/saved_keys.h"

void levelscript::onStart() {
    const auto n = sh::scenemap::levelNumber(game().scenes().currentIndex(), game().prefs().getString(sh::keys::Age));
    // Without an age group the title stays as the scene has it.
    if (n && object().text()) object().text()->setText("LEVEL " + std::to_string(*n));
}

void levelscript::describe(sh::Describe<levelscript>& d) {
    d.needsComponents({sh::Part::Text});
}

static sh::Registered<levelscript> registered("levelscript");
