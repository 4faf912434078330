// The desktop game's screenshots of fixture scenes, checked by the pixels that
// matter. Runs under Xvfb; the pictures stay in the build folder to look at.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};

class Shot {
public:
    explicit Shot(const fs::path& file) : s_(IMG_Load(file.string().c_str())) {
        if (s_) {
            SDL_Surface* c = SDL_ConvertSurfaceFormat(s_, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(s_);
            s_ = c;
        }
    }
    ~Shot() {
        if (s_) SDL_FreeSurface(s_);
    }
    bool ok() const { return s_ != nullptr; }
    int w() const { return s_->w; }
    int h() const { return s_->h; }
    Rgb at(int x, int y) const {
        const auto* p = static_cast<const Uint8*>(s_->pixels) + y * s_->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    /// Pixels in a rectangle (top-left origin) that differ from `bg`.
    int ink(int x0, int y0, int x1, int y1, Rgb bg, int* minX = nullptr, int* maxX = nullptr, int* minY = nullptr,
            int* maxY = nullptr) const {
        int n = 0, lx = x1, hx = x0, ly = y1, hy = y0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Rgb c = at(x, y);
                if (std::abs(c.r - bg.r) + std::abs(c.g - bg.g) + std::abs(c.b - bg.b) > 90) {
                    ++n;
                    lx = std::min(lx, x), hx = std::max(hx, x), ly = std::min(ly, y), hy = std::max(hy, y);
                }
            }
        if (minX) *minX = lx;
        if (maxX) *maxX = hx;
        if (minY) *minY = ly;
        if (maxY) *maxY = hy;
        return n;
    }

private:
    SDL_Surface* s_;
};

bool near(Rgb a, Rgb b) { return std::abs(a.r - b.r) < 40 && std::abs(a.g - b.g) < 40 && std::abs(a.b - b.b) < 40; }

std::string show(Rgb c) {
    std::ostringstream o;
    o << "(" << c.r << "," << c.g << "," << c.b << ")";
    return o.str();
}

const Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0}, kYellow{255, 255, 0};

// Runs the game on a fixture scene and takes its third frame; the log beside it.
std::unique_ptr<Shot> take(const std::string& scene, const std::string& name, const std::string& window,
                           const std::string& extra = "", std::string* log = nullptr) {
    const fs::path dir = SH_SCREENS_DIR;
    fs::create_directories(dir);
    const fs::path png = dir / (name + ".png"), err = dir / (name + ".log");
    fs::remove(png);
    // Leak checks belong to the engine tests: the drivers the window loads keep
    // caches to the end, in modules a sanitizer cannot even name.
    const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" + (dir / "data").string() + "' '" +
                            SH_DESKTOP_BINARY + "' --scene '" + (fs::path(SH_TEST_FIXTURES) / "desktop" / scene).string() +
                            "' --window " + window + " --screenshot 3 '" + png.string() + "' " + extra + " 2>'" +
                            err.string() + "'";
    const int rc = std::system(cmd.c_str());
    EXPECT_EQ(rc, 0) << cmd;
    if (log) {
        std::ifstream in(err);
        std::stringstream ss;
        ss << in.rdbuf();
        *log = ss.str();
    }
    auto shot = std::make_unique<Shot>(png);
    EXPECT_TRUE(shot->ok()) << png;
    return shot;
}

TEST(DesktopScreens, SpritesLandWhereTheCameraPutsThem) {
    // Camera at (2, 1) showing 10 units of height on 720 pixels: 72 pixels a unit.
    auto s = take("sprite.json", "sprite", "1280x720");
    ASSERT_TRUE(s->ok());
    ASSERT_EQ(s->w(), 1280);
    ASSERT_EQ(s->h(), 720);
    struct Probe {
        int x, y;
        Rgb want;
        const char* what;
    };
    for (auto p : {Probe{740, 288, kRed, "red square, left part"}, Probe{820, 288, kBlue, "blue over red (higher order)"},
                   Probe{900, 288, kBlue, "blue square, right part"}, Probe{940, 288, kBlack, "right of both"},
                   Probe{740, 200, kBlack, "above the squares"}, Probe{424, 300, kGreen, "upright bar, top"},
                   Probe{424, 570, kGreen, "upright bar, bottom"}, Probe{454, 432, kYellow, "square behind the bar"},
                   Probe{424, 460, kGreen, "bar over the farther square"}, Probe{500, 432, kBlack, "beside the bar"}})
        EXPECT_TRUE(near(s->at(p.x, p.y), p.want)) << p.what << " at " << p.x << "," << p.y << ": " << show(s->at(p.x, p.y));
}

TEST(DesktopScreens, TextInFourScriptsIsDrawnInsideItsBox) {
    std::string log;
    auto s = take("text.json", "text", "1280x720", "--language Japanese", &log);
    ASSERT_TRUE(s->ok());
    // Canvas 1920 x 1080 on 1280 x 720: two thirds. Boxes 600 x 146.7 pixels.
    struct Box {
        const char* what;
        int x0, y0, x1, y1;
    };
    for (auto b : {Box{"English", 27, 27, 627, 173}, Box{"Arabic", 653, 27, 1253, 173},
                   Box{"Thai", 27, 373, 627, 520}, Box{"Japanese", 653, 373, 1253, 520}}) {
        int lx, hx, ly, hy;
        const int n = s->ink(b.x0, b.y0, b.x1, b.y1, kBlack, &lx, &hx, &ly, &hy);
        EXPECT_GT(n, 1500) << b.what << " has too little ink";
        // Glyphs across the middle of the box, centred as the widget asks.
        EXPECT_GT(hx - lx, 150) << b.what;
        EXPECT_NEAR((lx + hx) / 2.0, (b.x0 + b.x1) / 2.0, 30) << b.what;
        EXPECT_NEAR((ly + hy) / 2.0, (b.y0 + b.y1) / 2.0, 30) << b.what;
        // Boxes for missing glyphs would be outlines: a glyph has strokes in many rows.
        EXPECT_GT(hy - ly, 25) << b.what;
    }
    // Nothing drawn between the boxes.
    EXPECT_EQ(s->ink(0, 190, 1280, 360, kBlack), 0);
    EXPECT_EQ(log.find("Fonts:"), std::string::npos) << log;
}

TEST(DesktopScreens, LongTextWrapsAndShrinksIntoItsBox) {
    auto s = take("text.json", "text-long", "1280x720");
    ASSERT_TRUE(s->ok());
    // The long line's box: 333 x 133 pixels at the bottom centre.
    const int x0 = 473, x1 = 807, y0 = 560, y1 = 693;
    const int third = (y1 - y0) / 3;
    EXPECT_GT(s->ink(x0, y0, x1, y0 + third, kBlack), 200) << "first line";
    EXPECT_GT(s->ink(x0, y1 - third, x1, y1, kBlack), 200) << "last line";
    // Nothing spills out of the box.
    EXPECT_EQ(s->ink(x0 - 40, y0 - 30, x0, 720, kBlack), 0);
    EXPECT_EQ(s->ink(x1, y0 - 30, x1 + 40, 720, kBlack), 0);
}

TEST(DesktopScreens, RightAnchoredControlHugsTheRightEdgeAt16By9And21By9) {
    struct Case {
        const char* name;
        const char* window;
        int width;
        double left, right;  // expected edges, pixels
    };
    // 16:9: scale 2/3, so 133.3 wide, 13.3 from the edge. 21:9 (1680 x 720): the
    // canvas scale sqrt(1680/1920 * 720/1080) = 0.7638: 152.8 wide, 15.3 in.
    for (auto c : {Case{"anchored-16x9", "1280x720", 1280, 1133.3, 1266.7},
                   Case{"anchored-21x9", "1680x720", 1680, 1512.0, 1664.7}}) {
        auto s = take("anchored.json", c.name, c.window);
        ASSERT_TRUE(s->ok());
        ASSERT_EQ(s->w(), c.width);
        int lx, hx, ly, hy;
        EXPECT_GT(s->ink(0, 0, s->w(), s->h(), kBlack, &lx, &hx, &ly, &hy), 0);
        EXPECT_NEAR(lx, c.left, 1.5) << c.name;
        EXPECT_NEAR(hx + 1, c.right, 1.5) << c.name;
        EXPECT_NEAR((ly + hy + 1) / 2.0, 360, 1.5) << c.name;  // centred vertically
        EXPECT_TRUE(near(s->at(int(c.right) - 3, 360), kGreen)) << c.name;
    }
}

}  // namespace
