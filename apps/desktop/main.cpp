// springhare: the game in a desktop window. Without a display it says so and
// plays the headless demo instead.
#include <iostream>
#include <string>
#include <vector>

#include "engine/desktop/app.h"
#include "engine/desktop/input_map.h"
#include "engine/scenario.h"

int main(int argc, char** argv) {
    namespace d = sh::engine::desktop;
    std::string error;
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
    if (!d::displayAvailable(why)) {
        std::cout << "springhare: no display (" << why << "); playing the headless demo instead" << std::endl;
        sh::engine::ScenarioOptions so;
        so.echoLog = true;
        return sh::engine::runScenario(std::filesystem::path(SH_CONTENT_DIR) / "scenarios" / "demo.json", std::cout,
                                       std::cerr, so);
    }
    d::DesktopApp app(*options);
    if (!app.start(error)) {
        std::cerr << "springhare: " << error << "\n";
        return 2;
    }
    while (app.runFrame()) {
    }
    if (options->stats) app.printStats(std::cout);
    return app.exitCode();
}
