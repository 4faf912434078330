#pragma once
// The timing rule the three story controllers share: count game time, and
// once past the scene's length move on to the scene that follows it, at most
// once. Each controller keeps its own fields and constants.
#include <optional>

#include "platform/behaviour.h"

namespace sh::story {

/// `next` gives the scene that follows, read from the saved age group at the
/// moment of the move; nothing without an age group.
template <class Next>
void tick(Behaviour& b, float& time, bool& onetime, Button* button, float limit, Next next) {
    time += b.game().time().deltaTime();
    if (time > limit && onetime) {
        if (button) button->setInteractable(false);
        onetime = false;
        // Without an age group nothing follows, and the step never runs again.
        if (const std::optional<int> scene = next()) b.game().scenes().load(*scene);
    }
}

inline void skip(Behaviour& b, std::optional<int> next) {
    if (next) b.game().scenes().load(*next);
}

}  // namespace sh::story
