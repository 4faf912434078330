#pragma once
// The scene numbering: the game names scenes only by build index. Level n of
// the age group with offset d is scene 3 × (n − 1) + d; the three variants of a
// level stand next to each other. Every caller uses these, never its own sums.
#include <optional>
#include <string_view>

#include "common/age.h"

namespace sh::scenemap {

inline constexpr int StartMenu = 0;
inline constexpr int FirstLevelScene = 1;
inline constexpr int LastLevelScene = 90;
inline constexpr int IntroStory = 91;    // before level 1
inline constexpr int MidwayStory = 92;   // between level 15 and level 16
inline constexpr int FinalStory = 93;    // after level 30
inline constexpr int LevelSelect = 94;

/// The scene of level n for age offset d.
constexpr int levelIndex(int n, int d) { return 3 * (n - 1) + d; }

/// The level number of scene i for age offset d; the division truncates
/// toward zero, as C++ integer division does.
constexpr int levelNumber(int i, int d) { return (i - d) / 3 + 1; }

/// The level unlocked by finishing scene i: its level number plus one.
constexpr int levelToUnlock(int i, int d) { return (i - d) / 3 + 2; }

/// The scene after a completed level scene i: the midway story after level 15,
/// the final story after level 30, otherwise the same age group's next level.
constexpr int nextScene(int i) {
    if (i >= 88 && i <= 90) return FinalStory;
    if (i >= 43 && i <= 45) return MidwayStory;
    return i + 3;
}

// The same with the saved age group: nothing without an age offset.

inline std::optional<int> levelIndex(int n, std::string_view age) {
    if (auto d = ageOffset(age)) return levelIndex(n, *d);
    return std::nullopt;
}

inline std::optional<int> levelNumber(int i, std::string_view age) {
    if (auto d = ageOffset(age)) return levelNumber(i, *d);
    return std::nullopt;
}

inline std::optional<int> levelToUnlock(int i, std::string_view age) {
    if (auto d = ageOffset(age)) return levelToUnlock(i, *d);
    return std::nullopt;
}

}  // namespace sh::scenemap
