// springhare-sim: the headless runner. Plays scenario files, validates content.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "engine/level_replay.h"
#include "engine/load_error.h"
#include "engine/runtime.h"
#include "engine/scenario.h"
#include "engine/scene_loader.h"

namespace {

// Prints to the error stream and returns 2, so a caller can refuse its arguments with return
// usage(). The help option uses the comma operator to drop that 2 and exit with 0.
int usage() {
    std::cerr << "usage: springhare-sim [--stats] [--log] [SCENARIO.json]\n"
                 "       springhare-sim --validate [CONTENT_DIR]\n"
                 "       springhare-sim --level N --variant a|b|c [--stars] [--log]   replays that level's recording\n"
                 "Without a scenario it plays the demo, content/scenarios/demo.json.\n"
                 "--validate checks the built-in content, or the content tree CONTENT_DIR.\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    sh::engine::ScenarioOptions options;
    std::string scenario;
    bool validate = false;
    // Zero in level and in variant means the option was not given; the test after the loop relies
    // on it.
    int level = 0;
    char variant = 0;
    bool stars = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that takes a value consumes the next argument through ++i. If the value is
        // missing, or a variant is longer than one character, the test fails and the argument
        // falls through to the leading-dash branch, which prints the usage: "--variant ab" ends
        // there.
        if (a == "--validate") validate = true;
        else if (a == "--stats") options.stats = true;
        else if (a == "--log") options.echoLog = true;
        else if (a == "--level" && i + 1 < argc) level = std::atoi(argv[++i]);
        else if (a == "--variant" && i + 1 < argc && std::strlen(argv[i + 1]) == 1) variant = argv[++i][0];
        else if (a == "--stars") stars = true;
        else if (a == "--help" || a == "-h") return usage(), 0;
        else if (!a.empty() && a[0] == '-') return usage();
        else if (scenario.empty()) scenario = a;
        else return usage();
    }
    const std::filesystem::path content = SH_CONTENT_DIR;
    if (validate) {
        // With --validate the one free argument is the content tree to check.
        const std::filesystem::path tree = scenario.empty() ? content : std::filesystem::path(scenario);
        // The error_code overload reports a path that cannot be read as false instead of throwing.
        std::error_code ec;
        if (!std::filesystem::is_directory(tree, ec)) {
            std::cerr << tree.string() << ": not a content folder\n";
            return 2;
        }
        // Status 1 means the content failed its checks, distinct from 2 for a bad folder or bad
        // arguments.
        return sh::engine::validateContent(tree, std::cout) ? 0 : 1;
    }
    // Any one of the three options selects the replay, which then needs both a level and a
    // variant. "--stars" alone leaves level at 0 and gets the usage, as does text that atoi turns
    // into 0.
    if (level || variant || stars) {
        if (level < 1 || level > 30 || (variant != 'a' && variant != 'b' && variant != 'c') || !scenario.empty())
            return usage();
        return sh::engine::replayLevel(content, level, variant, stars, std::cout, std::cerr, options.echoLog);
    }
    // The built-in demo turns the log echo on by itself; a named scenario echoes only with --log.
    if (scenario.empty()) {
        scenario = (content / "scenarios" / "demo.json").string();
        options.echoLog = true;
    }
    return sh::engine::runScenario(scenario, std::cout, std::cerr, options);
}
