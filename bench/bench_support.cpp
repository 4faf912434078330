/*
 * Generates the benchmarks' scenes as JSON files in a temporary folder and supplies the behaviour
 * that keeps their bodies moving. pileLayout computes plain geometry, which pileScene turns into a
 * scene file and a raw physics world can build directly. kickForce is likewise a pure function of
 * step and phase, so both simulations receive equal pushes. Each scene is written on first request
 * and its path is remembered for later calls, and the folder that holds them all is deleted when
 * the program ends.
 */
#include "bench_support.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

namespace sh::bench {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Owns the folder for as long as it lives: the constructor creates it or throws, the destructor
// deletes it with its contents.
struct Scratch {
    fs::path dir;
    Scratch() {
        // mkdtemp needs the six trailing X characters and overwrites them in place, so pattern
        // holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "springhare-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder in " + pattern);
        dir = pattern;
    }
    ~Scratch() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Replaces any earlier file of that name. The stream keeps its failed state, so the one test at
// the end covers both opening and writing.
void writeJson(const fs::path& file, const json& doc) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << doc.dump(1) << "\n";
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

json arr(float a, float b) { return json::array({a, b}); }

constexpr float kBodySize = 0.5f;
// Distance between the centres of neighbours in a row; with bodies 0.5 wide it leaves a gap of
// 0.3.
constexpr float kSpacing = 0.8f;

}  // namespace

const fs::path& scratchDir() {
    static Scratch s;
    return s.dir;
}

std::vector<Piece> pileLayout(int bodies) {
    // Makes the grid wider than it is high, with at least 10 columns: 200 bodies give sqrt(320) =
    // 17.9, so 18 columns, while 50 would give 9 and are raised to 10.
    const int cols = std::max(10, int(std::ceil(std::sqrt(bodies * 1.6))));
    // Division rounded up, so a partly filled last row counts: (200 + 17) / 18 = 12 rows.
    const int rows = (bodies + cols - 1) / cols;
    const float inner = cols * kSpacing + kSpacing;
    const float wallHeight = rows * kSpacing + 12.0f;
    std::vector<Piece> out;
    // The extra 2 carries the floor under both walls, each 1 thick, so the bin has no open
    // corners.
    out.push_back({0, -0.5f, inner + 2, 1});                             // floor, top at y = 0
    out.push_back({-(inner / 2 + 0.5f), wallHeight / 2, 1, wallHeight});  // left wall
    out.push_back({inner / 2 + 0.5f, wallHeight / 2, 1, wallHeight});     // right wall
    // Rows fill from the bottom, left to right. The order matters: a body's index decides its
    // shape and phase, and its place in the list decides its id in the scene.
    for (int i = 0; i < bodies; ++i) {
        const int r = i / cols, c = i % cols;
        Piece p;
        // Odd rows sit half a gap over, so the bodies do not land squarely on one another.
        p.x = (c - (cols - 1) / 2.0f) * kSpacing + (r % 2 ? 0.2f : -0.2f);
        p.y = 1.0f + r * kSpacing;
        p.w = p.h = kBodySize;
        p.circle = i % 2 == 1;
        p.dynamic = true;
        // 7 and 40 share no factor, so any 40 bodies in a row get 40 different phases (0, 7, 14,
        // 21, 28, 35, 2 and so on) and the kicks spread over the period instead of coming all at
        // once.
        p.phase = (i * 7) % PileSettings::period;
        out.push_back(p);
    }
    return out;
}

fs::path pileScene(int bodies) {
    static std::map<int, fs::path> written;
    if (auto it = written.find(bodies); it != written.end()) return it->second;
    json objects = json::array();
    int bins = 0, movers = 0;
    for (const Piece& p : pileLayout(bodies)) {
        // Moving bodies and bin parts are counted separately, so the first falling body is
        // "body-0" although three bin pieces precede it. The frame benchmark looks it up by that
        // id.
        const std::string id = p.dynamic ? "body-" + std::to_string(movers++) : "bin-" + std::to_string(bins++);
        json o = {{"id", id}, {"position", arr(p.x, p.y)}};
        json collider = {{"shape", p.circle ? "circle" : "box"}, {"size", arr(p.w, p.h)},
                         {"friction", PileSettings::friction}};
        o["colliders"] = json::array({collider});
        // Floor and walls get a collider but no body entry and no behaviour. For the others only
        // phase is written; kick and period keep the class defaults, which come from PileSettings.
        if (p.dynamic) {
            o["body"] = {{"type", "dynamic"}, {"mass", PileSettings::mass}, {"angularDamping", PileSettings::angularDamping}};
            o["behaviours"] = json::array({{{"class", "benchpopper"}, {"fields", {{"phase", p.phase}}}}});
        }
        objects.push_back(std::move(o));
    }
    const fs::path file = scratchDir() / ("pile-" + std::to_string(bodies) + ".json");
    writeJson(file, {{"comment", "benchmark pile"}, {"objects", objects}});
    // Remembered only once the file is written, so a call that threw is tried again next time.
    written[bodies] = file;
    return file;
}

fs::path mixedScene() {
    // The initialiser of a local static runs once, on the first call; if it throws, the next call
    // runs it again.
    static const fs::path file = [] {
        json objects = json::array();
        // 200 groups of five: a platform, a crate with a coin inside it, a ball,
        // and the ball's shadow, placed by "parent".
        for (int g = 0; g < 200; ++g) {
            // Groups stand 3 apart and platforms are 2.5 wide, which leaves gaps of 0.5 between
            // them.
            const float x = g * 3.0f;
            const std::string s = std::to_string(g);
            const json color = json::array({0.2f + (g % 5) * 0.1f, 0.6f, 0.3f, 1.0f});
            objects.push_back({{"id", "platform-" + s}, {"tag", "yer"}, {"position", arr(x, 0)},
                               {"colliders", json::array({{{"shape", "box"}, {"size", arr(2.5f, 0.5f)}, {"friction", 0.6f}}})},
                               {"sprite", {{"size", arr(2.5f, 0.5f)}, {"color", color}, {"order", 1}}}});
            json coin = {{"id", "coin-" + s}, {"tag", "coin"}, {"layer", 8}, {"position", arr(0, 1)},
                         {"colliders", json::array({{{"shape", "circle"}, {"size", arr(0.4f, 0.4f)}, {"trigger", true}}})},
                         {"sprite", {{"size", arr(0.4f, 0.4f)}, {"color", json::array({1, 0.8f, 0.1f})}}}};
            // All crates share one name, while their ids are numbered; the references between
            // objects use the ids, which therefore have to stay unique.
            objects.push_back(
                {{"id", "crate-" + s}, {"name", "crate"}, {"position", arr(x, 1)}, {"rotation", 10},
                 {"body", {{"type", "dynamic"}, {"mass", 2}, {"angularDamping", 0.1f}}},
                 {"colliders", json::array({{{"shape", "box"}, {"size", arr(0.8f, 0.8f)}}})},
                 {"sprite", {{"size", arr(0.8f, 0.8f)}, {"color", color}}},
                 {"behaviours", json::array({{{"class", "benchpopper"},
                                              {"fields", {{"phase", g % 40}, {"kick", 2.5f}, {"partner", {{"ref", "platform-" + s}}}}}}})},
                 {"children", json::array({coin})}});
            objects.push_back(
                {{"id", "ball-" + s}, {"position", arr(x + 1, 2)}, {"body", {{"type", "dynamic"}, {"mass", 0.5f}}},
                 {"colliders", json::array({{{"shape", "circle"}, {"size", arr(0.6f, 0.6f)}, {"bounciness", 0.3f}}})},
                 {"behaviours", json::array({{{"class", "benchpopper"},
                                              {"fields", {{"phase", (g * 3) % 40}, {"partner", {{"ref", "crate-" + s}}}}}}})}});
            // Attached by its parent's id, whereas the coin is nested under "children", so loading
            // this scene exercises both ways of forming a hierarchy.
            objects.push_back({{"id", "shadow-" + s}, {"parent", "ball-" + s}, {"position", arr(0, -0.4f)},
                               {"scale", json::array({1, 0.3f, 1})},
                               {"sprite", {{"size", arr(0.6f, 0.6f)}, {"color", json::array({0, 0, 0, 0.4f})}}}});
        }
        const fs::path f = scratchDir() / "mixed-1000.json";
        writeJson(f, {{"comment", "benchmark scene of 1,000 objects"}, {"objects", objects}});
        return f;
    }();
    return file;
}

fs::path emptyScene() {
    static const fs::path file = [] {
        const fs::path f = scratchDir() / "empty.json";
        writeJson(f, {{"objects", json::array()}});
        return f;
    }();
    return file;
}

// Force is mass times velocity change over step time: a kick of 3 on mass 1 over 0.02 s needs 150
// upward. With period 40 and phase 7 the kicks fall on steps 33, 73 and so on.
sh::Vec2 kickForce(int step, int phase, int period, float kick, float mass) {
    // The period is tested first because the remainder by zero is undefined.
    if (period <= 0 || (step + phase) % period != 0) return {};
    const float dv = kick / PileSettings::step * mass;
    // The sideways part is 15 percent and changes sign with each kick: for phase 7, 0 + 7 is odd
    // and gives +22.5 at step 33, then 1 + 7 is even and gives -22.5 at step 73. The body is thus
    // not driven steadily towards one wall.
    return {((step / period + phase) % 2 ? 0.15f : -0.15f) * dv, dv};
}

// Uses the count before raising it, so the first fixed step is step 0, as in the raw world. The
// two must number steps alike or their kicks drift apart.
void benchpopper::fixedUpdate() {
    if (sh::Body* b = object().body()) {
        const sh::Vec2 f = kickForce(steps, phase, period, kick, b->mass());
        if (f.y != 0) b->addForce(f);
    }
    ++steps;
}

// The starting value of -1e9 lets the first frame's height replace it, even a negative one.
void benchpopper::update() { highest = std::max(highest, object().position().y); }

// The generated scenes set "kick", "phase" and "partner" by these strings, so a renamed entry must
// be renamed there too.
void benchpopper::describe(sh::Describe<benchpopper>& d) {
    d.pub("kick", &benchpopper::kick)
        .pub("period", &benchpopper::period)
        .pub("phase", &benchpopper::phase)
        .pub("partner", &benchpopper::partner)
        .priv("steps", &benchpopper::steps)
        .priv("contacts", &benchpopper::contacts)
        .priv("touchingSteps", &benchpopper::touchingSteps)
        .priv("highest", &benchpopper::highest);
}

// Constructed during static initialisation; its string is the one the scenes give as "class".
static sh::Registered<benchpopper> registered("benchpopper");

}  // namespace sh::bench
