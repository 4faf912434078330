#pragma once
// The five messages the game shows in the device's language, and the one
// lookup that picks them.
#include <array>
#include <span>
#include <string_view>

namespace sh::texts {

enum class Message {
    AgeQuestion,     // the start menu's age gate
    QuitQuestion,    // the start menu's quit dialog
    LevelFailed,     // title of the level-failed panel
    LevelCompleted,  // title of the four level-completed panels
    AdvertWarning,   // no rewarded video ready
};

inline constexpr int MessageCount = 5;

struct LanguageRow {
    std::string_view language;  // the device-language name, as Application::systemLanguage spells it
    std::array<std::string_view, MessageCount> texts;  // in the order of Message
};

/// The text of `message` for a device language; the English texts for a
/// language without a row of its own. Pass app().systemLanguage(), read when
/// the widget is filled.
std::string_view lookup(Message message, std::string_view language);

/// The 38 rows in the order they are tried (the fallback is not among them).
std::span<const LanguageRow> rows();

}  // namespace sh::texts
