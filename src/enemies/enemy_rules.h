#pragma once
// What every enemy shares: the carrot hit, the death sequence and the timed
// patrol. Each enemy class calls these with its own constants and fields.
#include <initializer_list>
#include <string_view>
#include <utility>

#include "platform/behaviour.h"

namespace sh::enemies {

/// Seconds the remains of a killed enemy stay before removal.
inline constexpr float kRemainsSeconds = 3.0f;

/// Δt: the physics step duration; enemy speeds are a constant times it.
inline float stepSeconds(Game& game) { return game.time().fixedDeltaTime(); }

/// Turns off the contacts of each listed layer pair (the switches are global).
void ignoreLayers(Game& game, std::initializer_list<std::pair<int, int>> pairs);

bool isCarrot(const Contact& c);

/// Plays a sound resource once through the object's audio source, only under
/// the sound switch; the resource is loaded at this moment.
void playSound(Game& game, Object& self, std::string_view name);

/// The carrot hit: the enemy moves to the dead layer, sounds "hit" (unless
/// silent) and is marked dead; its next physics step acts on it.
void carrotHit(Game& game, Object& self, bool& dead, bool withSound = true);

/// The enemy's first collider of the given shape ("capsule", "polygon"...).
Collider* colliderOfShape(Object& o, std::string_view shape);

/// Switches off contacts between the rabbit's capsule and the enemy's own
/// polygon collider, whatever the layer switches say.
void stopTouchingRabbit(Game& game, Object& self);

/// Waits the remains' 3 s of game time, then destroys the enemy.
Routine destroyFunction(Game& game, Object& enemy);

/// The death sequence, run once by the physics step after the hit: velocity
/// zero (gravity acts on afterwards), the listed bools off in order, trigger
/// "dead", and removal 3 s later.
void deathSequence(Behaviour& self, Body* fizik, Animator* animator, bool& onetime,
                   std::initializer_list<std::string_view> boolsOff = {});

/// Velocity (K × Δt × yon, current vertical velocity).
void patrolWalk(Body* fizik, float K, int yon, float dt);

/// The turn at the end of a leg: the count restarts; mirrored to (−m, m, 0)
/// with yon −1 only if yon is 1 and scale x is exactly +m, otherwise (m, m, 0)
/// with yon 1. The velocity is left as it was.
void patrolTurn(Object& self, float& canavarTime, int& yon, float m);

/// One physics step of the timed patrol with leg P, speed constant K and scale
/// magnitude m. True when this step was the turn.
bool timedPatrol(Object& self, Body* fizik, float& canavarTime, int& yon, float P, float K, float m, float dt);

}  // namespace sh::enemies
