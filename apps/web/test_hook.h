#pragma once
// What the browser tests read of the running game (test builds only).
#include <string>

#include "platform/math.h"

namespace sh::engine {
class Runtime;
}

namespace sh::engine::web {

/// JSON: the scene index and, for an object named `name` (or
/// "name/class/field"), whether it is active, its world position and
/// velocity, its widget's rectangle in canvas pixels from the top left, its
/// text, and the field's value; "texts" lists every active text widget and
/// "advert" says whether the simulated advert covers the game.
std::string probe(Runtime& rt, const std::string& query, Vec2 canvas, bool advertCovering);

}  // namespace sh::engine::web
