#pragma once
// What a level's player, designer and tools watch: the rabbit, the stars, the
// finish. Read through the behaviours' registered fields, like scenario paths.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/math.h"

namespace sh {
class Behaviour;
}

namespace sh::engine {

class Runtime;
class ObjectImpl;

struct RabbitState {
    bool found = false;
    Vec3 position;
    Vec2 velocity;
    float facing = 1;  // horizontal scale: +1 right, -1 left
    bool grounded = false;  // jumpactiveornot
    bool dead = false;
    int stars = 0;
    int carrots = 0;
    bool finished = false;  // bolumbitti of the finish place
    int groundId = 0;       // the ground or platform it touches (an object id), 0 for none
    std::string ground;     // that object's name
    bool onPlatform = false;  // that is a moving platform ("yer2"), which carries the rabbit
    float groundLeft = 0, groundRight = 0;  // that ground's extent along x
};

/// Reads the rabbit ("tavsan") and the finish place; found is false without a rabbit.
RabbitState readRabbit(Runtime& rt);

/// The objects and behaviours readRabbit finds by name, kept for one scene by
/// a tool that reads the rabbit every frame (the lookups cost more than the read).
struct RabbitLookup {
    std::size_t scene = 0;  // scene loads seen when found, + 1; 0: not yet found
    ObjectImpl* rabbit = nullptr;
    Behaviour* rabbitBehaviour = nullptr;
    ObjectImpl* finish = nullptr;
    Behaviour* finishBehaviour = nullptr;
};
/// The same as readRabbit(rt), looking up again only after a scene load or
/// once what it found is destroyed.
RabbitState readRabbit(Runtime& rt, RabbitLookup& lookup);

/// Where the level's pieces are, for the search's sense of direction.
struct LevelLayout {
    bool hasFinish = false;
    Vec2 finish;
    std::vector<Vec2> stars;    // star pickups still in the scene
    std::vector<Vec2> enemies;  // bodies tagged "enemy": monsters, vultures, spikes
};
LevelLayout readLayout(Runtime& rt);

/// Level n (1..30) of variant 'a', 'b' or 'c': build index 3 × (n − 1) + 1, 2 or 3.
int levelIndex(int level, char variant);
/// content/levels/recordings/level-NN-V.win.json, or .stars.json.
std::filesystem::path recordingPath(const std::filesystem::path& contentDir, int level, char variant, bool stars);

}  // namespace sh::engine
