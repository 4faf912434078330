/*
 * Strings and layer numbers that code compares with scene data at run time, through tag checks,
 * lookups by object name and collision pairs. A value changed here without the same change in the
 * scenes still compiles, but the match silently stops.
 */
#pragma once
// The scene contract the code relies on: tags, object names, physics layers
// and sound resource names.

namespace sh::tags {
inline constexpr const char* Player = "Player";
inline constexpr const char* Enemy = "enemy";
inline constexpr const char* Carrot = "havuc";
inline constexpr const char* Ground = "yer";
inline constexpr const char* Platform = "yer2";
inline constexpr const char* PassThrough = "gereksiz";
inline constexpr const char* CarrotCounter = "Respawn";
inline constexpr const char* MainCamera = "MainCamera";
}  // namespace sh::tags

namespace sh::names {
inline constexpr const char* Rabbit = "tavsan";
inline constexpr const char* FinishPlace = "finishplace";
inline constexpr const char* StarIndicator = "yildizlar";
inline constexpr const char* AdvertPlace = "ReklamYeri";
// Unlike the tag of the same constant name, this object name has a space, so the two can't be
// swapped.
inline constexpr const char* MainCamera = "Main Camera";
inline constexpr const char* RockThrower = "monster3";
}  // namespace sh::names

namespace sh::layers {
inline constexpr int LivingEnemies = 8;
inline constexpr int ThrownCarrots = 9;
// A hit enemy moves here, so collision pairs set for its old layer stop applying.
inline constexpr int DeadBodies = 10;
inline constexpr int Rocks = 11;
inline constexpr int CameraStops = 12;
inline constexpr int EnemyPassThrough = 14;
inline constexpr int LivingRabbit = 19;
}  // namespace sh::layers
