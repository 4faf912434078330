#pragma once
// The running scene as behaviours see it: lookups, copies, destruction, and
// the engine's services.
#include <string_view>
#include <vector>

#include "object.h"
#include "routine.h"
#include "services.h"

namespace sh {

class Behaviour;

class Game {
public:
    virtual ~Game() = default;

    /// First active object with this name / tag, in scene order; nullptr if none.
    virtual Object* find(std::string_view name) = 0;
    virtual Object* findWithTag(std::string_view tag) = 0;
    virtual std::vector<Object*> findAllWithTag(std::string_view tag) = 0;

    /// A copy of a template (a prefab or any scene object) with fresh behaviour
    /// state and the template's field values. It starts before its first step.
    virtual Object& instantiate(Object& original, Vec3 position, float rotationDegrees) = 0;
    /// Removed at the end of this frame, or after `delay` seconds of game time.
    virtual void destroy(Object& object, float delay = 0) = 0;

    /// Loads a sound resource by name; an empty clip (and a log line) if there is none.
    virtual SoundClip loadSound(std::string_view name) = 0;
    /// Runs a routine owned by `owner`'s object.
    virtual void startRoutine(Behaviour& owner, Routine routine) = 0;

    virtual Time& time() = 0;
    virtual Scenes& scenes() = 0;
    virtual Physics& physics() = 0;
    virtual Input& input() = 0;
    virtual Preferences& prefs() = 0;
    virtual Calendar& calendar() = 0;
    virtual Log& log() = 0;
    virtual Application& app() = 0;
    virtual Ads& ads() = 0;
};

}  // namespace sh
