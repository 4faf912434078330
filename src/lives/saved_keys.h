#pragma once
// Every key the game keeps in the preference store, with its type and default.
// Behaviours read a key at the moment they need it and write it back at once.
#include <string>

#include "platform/services.h"

namespace sh::keys {

// Texts.
inline constexpr const char* Age = "age";  // "a", "b" or "c"; absent until confirmed
inline constexpr const char* DeathSlot[5] = {"olumtarihi1", "olumtarihi2", "olumtarihi3", "olumtarihi4",
                                             "olumtarihi5"};
inline constexpr const char* EmptySlot = "yok";  // an empty death slot

// Integers.
inline constexpr const char* Lives = "cansayisi";                // 0 to 5; default 5
inline constexpr const char* SoundSwitch = "musiconoroff";       // 1 on, 0 off; default 1
inline constexpr const char* MusicSwitch = "asilmusiconoroff";   // 1 on, 0 off; default 1
inline constexpr const char* RestartCounter = "reklamicinsayi";  // 0 and up; 0 on every start
inline constexpr const char* HighestLevel = "kacincibolum";      // 1 to 31; default 1

inline constexpr int MaxLives = 5;
inline constexpr int LevelCount = 30;

/// The star record of level n (1 to 30): "7.leveldekiyildiz"; 0 to 3, default 0.
inline std::string starRecord(int level) { return std::to_string(level) + ".leveldekiyildiz"; }

/// The toggle of the two switches: 0 becomes 1, 1 becomes 0, any other value
/// is left alone. Returns whether it changed anything.
inline bool toggleSwitch(Preferences& prefs, const char* key) {
    const int v = prefs.getInt(key);
    if (v != 0 && v != 1) return false;
    prefs.setInt(key, 1 - v);
    return true;
}

}  // namespace sh::keys
