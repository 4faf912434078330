// The desktop window's settings file: what it gives is the defaults or a
// size in range, a damaged file is one log line, and what it gives is saved
// and read back unchanged.
#include "engine/desktop/window_settings.h"
#include "fuzz_support.h"

namespace d = sh::engine::desktop;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const d::WindowSettings defaults{1280, 720, false};
    const auto file = sh::fuzz::writeInput("window.json", data, size);
    int lines = 0;
    const d::WindowSettings got = d::loadWindowSettings(file, defaults, [&](const std::string&) { ++lines; });
    std::string problem;
    const auto parsed =
        d::parseWindowSettings(std::string_view(reinterpret_cast<const char*>(data), size), defaults, problem);
    const bool agree = parsed ? *parsed == got && lines == 0 : !problem.empty() && got == defaults && lines == 1;
    if (!agree) __builtin_trap();  // the loader and the parser disagree, or a refusal says nothing
    for (int side : {got.width, got.height})
        if (side < d::kMinWindowSide || side > d::kMaxWindowSide) __builtin_trap();
    std::string error;
    if (!d::saveWindowSettings(file, got, error)) __builtin_trap();
    if (!(d::loadWindowSettings(file, defaults, {}) == got)) __builtin_trap();  // a save that does not read back
    return 0;
}
