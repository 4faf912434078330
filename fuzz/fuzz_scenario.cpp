// Scenario files, played by the headless runner.
#include <sstream>

#include "engine/scenario.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = sh::fuzz::writeInput("scenario.json", data, size);
    std::ostringstream out, err;
    sh::engine::runScenario(file, out, err);
    return 0;
}
