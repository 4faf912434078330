#pragma once
// The scenario runner: drives a scene with scripted input and reads any field.
// The file format is described in docs/scenarios.md.
#include <filesystem>
#include <functional>
#include <iosfwd>

namespace sh::engine {

class Runtime;

struct ScenarioOptions {
    bool stats = false;  // print frames, simulated and wall seconds, peak memory
    bool echoLog = false;
    /// Runs after every frame the scenario runs (a replay's watcher); must not change the scene.
    std::function<void(Runtime&)> onFrame;
    /// Keeps the trigger pairs no behaviour hears in the physics world (see RuntimeConfig).
    bool hearAllTriggers = false;
};

/// Runs a scenario file. Returns 0 when every expectation held, 1 when one
/// failed, 2 for a malformed scenario or content that does not load.
int runScenario(const std::filesystem::path& file, std::ostream& out, std::ostream& err, ScenarioOptions options = {});

}  // namespace sh::engine
