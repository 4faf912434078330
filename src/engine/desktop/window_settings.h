#pragma once
// The desktop window's own settings (its last size and whether it was
// fullscreen), kept apart from the game's preference store. No SDL here.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sh::engine::desktop {

struct WindowSettings {
    int width = 1280, height = 720;  // the windowed size, kept also while fullscreen
    bool fullscreen = false;
    friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

/// Sizes a window may have, here and on the command line.
inline constexpr int kMinWindowSide = 64, kMaxWindowSide = 16384;

/// $XDG_CONFIG_HOME/springhare/window.json, else $HOME/.config/springhare/window.json.
std::filesystem::path windowSettingsPath();

/// The saved settings. No file gives `defaults` silently; a file that cannot be
/// read or holds anything else than {"width", "height", "fullscreen"} in range
/// gives `defaults` and one line to `log` naming the file and the problem.
WindowSettings loadWindowSettings(const std::filesystem::path& file, const WindowSettings& defaults,
                                  const std::function<void(const std::string&)>& log);

/// The settings a file's text holds, over `defaults`; nothing, with `problem`
/// set, when it is not JSON (or nested too deep) or holds anything else than
/// {"width", "height", "fullscreen"} in range. Reads no file: the fuzz target
/// and the loader share it.
std::optional<WindowSettings> parseWindowSettings(std::string_view text, const WindowSettings& defaults,
                                                  std::string& problem);

/// Writes the file whole (a temporary file renamed over it); false with
/// `error` set when it cannot.
bool saveWindowSettings(const std::filesystem::path& file, const WindowSettings& settings, std::string& error);

}  // namespace sh::engine::desktop
