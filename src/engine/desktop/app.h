#pragma once
// The desktop game: a window, its events, the game's frames and drawing.
// runFrame() does one frame, so a browser build can call it from the page's
// animation frame as the desktop calls it from a loop.
#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sh::engine::desktop {

struct DesktopOptions {
    std::string language;  // empty: the system's
    bool offline = false;
    std::string scene;  // a build index or a scene file; empty: the start scene
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool windowGiven = false, fullscreenGiven = false;  // on the command line, over the remembered settings
    int screenshotFrame = -1;  // >= 0: draw that many frames, save, quit
    std::string screenshotFile;
    bool stats = false;
    bool help = false;
};

/// The command line (without the program name); nothing and `error` set when
/// it makes no sense.
std::optional<DesktopOptions> parseOptions(const std::vector<std::string>& args, std::string& error);
std::string usageText();

/// What to play first. `option` is --scene's value: an index of the build
/// list or a scene file. Without it: scene 0, else the build list's first
/// scene, else content/scenes/demo.json.
struct StartScene {
    int index = -1;
    std::filesystem::path file;  // set when loading a file rather than an index
};
std::optional<StartScene> chooseStartScene(const std::string& option, const std::map<int, std::string>& buildList,
                                           const std::filesystem::path& contentDir, std::string& error);

class DesktopApp {
public:
    explicit DesktopApp(DesktopOptions options);
    ~DesktopApp();
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    /// Opens the window and loads the first scene; false with `error` set
    /// when that cannot be done.
    bool start(std::string& error);
    /// One frame: the window's events, the game's frame, drawing. False when
    /// the run is over (window closed, the game quit, screenshot taken).
    bool runFrame();
    /// 0, or non-zero when the run failed (a screenshot that was not saved).
    int exitCode() const;
    void printStats(std::ostream& out) const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

/// Whether a display can be opened; `why` says why not.
bool displayAvailable(std::string& why);

}  // namespace sh::engine::desktop
