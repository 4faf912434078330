// springhare: the game in a desktop window. Without a display it says so and
// plays the headless demo instead.
#include <iostream>
#include <string>
#include <vector>

#include "engine/desktop/app.h"
#include "engine/desktop/input_map.h"
#include "engine/level_replay.h"

// Exit status 2 means refused arguments or a failed start, and 0 follows help. Otherwise the
// status comes from the headless replay or from the app.
int main(int argc, char** argv) {
    namespace d = sh::engine::desktop;
    std::string error;
    // argv + 1 leaves out the program's name. An empty result means the arguments were refused,
    // and error then holds the text to print.
    auto options = d::parseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "springhare: " << error << "\n" << d::usageText();
        return 2;
    }
    if (options->help) {
        std::cout << d::usageText() << "Keys: F11 fullscreen, Escape back, E throws";
        for (const auto& k : d::controlKeys()) std::cout << ", " << k.key << " " << k.what;
        std::cout << ".\nGame controller: the south button holds the jump control, the west button throws,\n"
                     "the shoulder buttons and the d-pad's sides turn, Start pauses and resumes.\n";
        return 0;
    }
    std::string why;
    // Checked before DesktopApp is built, and after help, so help works on a machine without a
    // display.
    if (!d::displayAvailable(why)) {
        std::cout << "springhare: no display (" << why << "); playing level 1's recorded play-through headless instead"
                  << std::endl;
        return sh::engine::replayLevel(SH_CONTENT_DIR, 1, 'c', false, std::cout, std::cerr);
    }
    d::DesktopApp app(*options);
    if (!app.start(error)) {
        std::cerr << "springhare: " << error << "\n";
        return 2;
    }
    // runFrame does all the work and ends the loop by returning false; statistics and exit code
    // are read only after that.
    while (app.runFrame()) {
    }
    if (options->stats) app.printStats(std::cout);
    return app.exitCode();
}
