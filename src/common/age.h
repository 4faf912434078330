#pragma once
// The age group chosen at the age gate selects the level variant.
#include <optional>
#include <string_view>

namespace sh {

/// 1, 2, 3 for the saved age groups "a", "b", "c"; nothing for any other text.
inline std::optional<int> ageOffset(std::string_view age) {
    if (age == "a") return 1;
    if (age == "b") return 2;
    if (age == "c") return 3;
    return std::nullopt;
}

}  // namespace sh
