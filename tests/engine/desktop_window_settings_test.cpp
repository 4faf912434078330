// The window's remembered size and fullscreen state: its own file under the
// XDG config folder, read back as saved, and a damaged file gives the defaults
// with one log line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/desktop/window_settings.h"

namespace d = sh::engine::desktop;
namespace fs = std::filesystem;

namespace {

// Checks how window settings are located, saved and loaded, using real files in a temporary folder
// named after the process id. load() passes the loader the fixture's defaults and a callback that
// appends to lines, so a test sees both the result and what was logged. Because lines keeps
// growing during a test, the damaged-file test clears it before each load it counts.
class WindowSettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("sh-window-settings-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    d::WindowSettings load(const fs::path& file) {
        return d::loadWindowSettings(file, defaults, [&](const std::string& l) { lines.push_back(l); });
    }
    fs::path dir;
    d::WindowSettings defaults{1280, 720, false};
    std::vector<std::string> lines;
};

/// Sets an environment variable for one scope.
class EnvVar {
public:
    EnvVar(const char* name, const std::string& value) : name_(name) {
        // Copied into a string before setenv, because the pointer from getenv may not survive a
        // change to the variable.
        if (const char* v = std::getenv(name)) old_ = v;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvVar() {
        // A variable that was not set before is removed again, not left behind with an empty
        // value.
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(WindowSettingsFile, LivesUnderTheXdgConfigFolder) {
    // Makes the fallback path predictable, whatever account runs the test.
    EnvVar home("HOME", dir.string());
    {
        EnvVar xdg("XDG_CONFIG_HOME", "/tmp/cfg");
        EXPECT_EQ(d::windowSettingsPath(), fs::path("/tmp/cfg/springhare/window.json"));
    }
    EnvVar xdg("XDG_CONFIG_HOME", "relative");  // not absolute: ignored, as XDG says
    EXPECT_EQ(d::windowSettingsPath(), dir / ".config" / "springhare" / "window.json");
}

TEST_F(WindowSettingsFile, SavedSettingsReadBackAndNoFileIsTheDefaultsSilently) {
    const fs::path file = dir / "springhare" / "window.json";
    EXPECT_EQ(load(file), defaults);
    std::string error;
    // SetUp creates only dir, so this first save also has to make the springhare folder.
    ASSERT_TRUE(d::saveWindowSettings(file, {1600, 900, true}, error)) << error;
    EXPECT_EQ(load(file), (d::WindowSettings{1600, 900, true}));
    ASSERT_TRUE(d::saveWindowSettings(file, {800, 600, false}, error)) << error;
    EXPECT_EQ(load(file), (d::WindowSettings{800, 600, false}));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);  // no temporary left
}

TEST_F(WindowSettingsFile, ADamagedFileGivesTheDefaultsAndOneLine) {
    // One bad value spoils the whole file: a width of 10 gives all three defaults, not just the
    // default width. A missing key, an unknown key and a 1 in place of true count as damage too.
    const char* damaged[] = {
        "",
        "{\"width\": 1600, \"height\": 9",
        "[1600, 900]",
        "{\"width\": 1600, \"height\": 900}",
        "{\"width\": 1600, \"height\": 900, \"fullscreen\": 1}",
        "{\"width\": 10, \"height\": 900, \"fullscreen\": false}",
        "{\"width\": 1600, \"height\": 99999999999, \"fullscreen\": false}",
        "{\"width\": 1600.5, \"height\": 900, \"fullscreen\": false}",
        "{\"width\": 1600, \"height\": 900, \"fullscreen\": false, \"lives\": 5}",
    };
    const fs::path file = dir / "window.json";
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // load() reads it.
        std::ofstream(file) << text;
        lines.clear();
        EXPECT_EQ(load(file), defaults);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(file.string()), std::string::npos) << lines[0];
    }
    // The regular file has to go first, as a folder cannot be created under a name it still holds.
    fs::remove(file);
    fs::create_directories(file);  // a folder where the file should be
    lines.clear();
    EXPECT_EQ(load(file), defaults);
    EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
