// Animation controller files.
#include "engine/animator.h"
#include "engine/load_error.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = sh::fuzz::writeInput("animator.json", data, size);
    try {
        sh::engine::AnimatorController::load(file);
    } catch (const sh::engine::LoadError&) {
    }
    return 0;
}
