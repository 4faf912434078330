/*
 * Runs a recorded scenario and turns the rabbit's state into JSON lines. A callback given to the
 * runner compares each frame's state with the last one seen and writes a line where something
 * changed. When the run ends, that last state also supplies the closing result line. The callback
 * works on this function's locals by reference, so it must not be kept beyond the call.
 */
#include "level_replay.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>

#include "level_state.h"
#include "runtime.h"
#include "scenario.h"

namespace sh::engine {

using json = nlohmann::ordered_json;

namespace {

// Hundredths are enough for the output: 2.346 becomes 235 hundredths, then 2.35.
double rounded(float v) { return double(std::lround(double(v) * 100)) / 100; }
json place(const RabbitState& s) { return json::array({rounded(s.position.x), rounded(s.position.y)}); }

}  // namespace

int replayLevel(const std::filesystem::path& contentDir, int level, char variant, bool stars, std::ostream& out,
                std::ostream& err, bool echoLog) {
    const auto file = recordingPath(contentDir, level, variant, stars);
    if (!std::filesystem::exists(file)) {
        err << file.string() << ": no recording of level " << level << " (" << variant
            << "); springhare-solve --level " << level << " --variant " << variant << " makes it\n";
        return 2;
    }
    RabbitState last;
    RabbitLookup lookup;
    int lastFrame = 0;
    ScenarioOptions o;
    o.echoLog = echoLog;
    o.onFrame = [&](Runtime& rt) {
        const RabbitState now = readRabbit(rt, lookup);
        const int frame = rt.frameCount();
        // Leaves the last state alone, so the result still describes the rabbit as last seen.
        if (!now.found) return;
        // Until a rabbit has been seen lastFrame is 0, so one that already stands on the ground at
        // first sight is not a landing.
        if (now.grounded && !last.grounded && !now.dead && !now.finished && lastFrame > 0)
            out << json{{"frame", frame}, {"landing", place(now)}}.dump() << "\n";
        // One line for each star even when several come in one frame: going from 1 to 3 writes 2
        // and 3. A count that falls writes nothing.
        for (int s = last.stars + 1; s <= now.stars; ++s) out << json{{"frame", frame}, {"star", s}}.dump() << "\n";
        if (now.dead && !last.dead) out << json{{"frame", frame}, {"death", place(now)}}.dump() << "\n";
        if (now.finished && !last.finished)
            out << json{{"frame", frame}, {"finish", place(now)}, {"stars", now.stars}}.dump() << "\n";
        last = now;
        lastFrame = frame;
    };
    const int code = runScenario(file, out, err, o);
    if (code == 2) return code;
    const char* result = last.finished ? "finished" : last.dead ? "died" : "not finished";
    // Seconds are frames at 60 a second, rounded to tenths: 125 / 6 is 20.83, which rounds to 21
    // and gives 2.1.
    out << json{{"result", result}, {"level", level}, {"variant", std::string(1, variant)}, {"stars", last.stars},
                {"frames", lastFrame}, {"seconds", std::round(lastFrame / 6.0) / 10}, {"recording", file.lexically_relative(contentDir.parent_path()).string()}}
               .dump()
        << "\n";
    return code;
}

}  // namespace sh::engine
