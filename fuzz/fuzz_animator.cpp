// Animation controller files. The quick reading a level load tries first
// must take only what the full load takes, and read it alike.
#include <string_view>

#include "engine/animator.h"
#include "engine/load_error.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = sh::fuzz::writeInput("animator.json", data, size);
    const auto quick =
        sh::engine::AnimatorController::fromText(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        const auto full = sh::engine::AnimatorController::load(file);
        if (quick && !quick->sameRules(*full)) __builtin_trap();  // read differently
    } catch (const sh::engine::LoadError&) {
        if (quick) __builtin_trap();  // took a controller the full load refuses
    }
    return 0;
}
