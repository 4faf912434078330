/*
 * Turns a list of moves into a scenario file's text by playing them again on a fresh run and
 * laying out, as JSON, the input steps that run gathered. Moves that no longer reach the finish
 * are refused with an exception. The text can then be tried in the scenario runner through a
 * temporary file, and put on disk by a rename; the caller joins these stages, as none calls
 * another.
 */
#include "recording.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "engine/scenario.h"

namespace sh::solver {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

json stepJson(const Step& s) {
    switch (s.kind) {
        // The doubled braces make an object with one key; single ones would give the array ["run",
        // 30].
        case Step::Run: return {{"run", s.frames}};
        case Step::Press: return {{"press", s.widget}};
        case Step::Release: return {{"release", s.widget}};
        case Step::Tap: return {{"tap", s.widget}};
    }
    return {};
}

}  // namespace

Recording record(const LevelRef& level, const std::vector<Action>& actions, bool allStars, const fs::path& scratch) {
    LevelRun run(level.index(), level.variant, scratch, level.runList());
    Recording r;
    r.play = replay(run, actions);
    const Outcome& end = r.play.outcomes.back();
    // A replay cut short holds fewer actions than asked, so the finish has to come on the very
    // last move.
    if (r.play.actions.size() != actions.size() || end.result != Result::Finished)
        throw std::runtime_error(level.name() + ": the play-through did not reach the finish when played again");
    r.frames = end.frame;
    r.stars = end.at.stars;
    if (allStars && r.stars < 3) throw std::runtime_error(level.name() + ": the play-through took fewer than three stars");

    // One line for the start, then one line per move: its taps, wait, hold and flight.
    const auto& steps = run.steps();
    std::vector<std::string> lines;
    std::string line;
    // Steps run 30, tap, run 10, press, run 20, release, run 45 give two lines: the first run
    // alone, then the other six, since only the last run follows a release.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (!line.empty()) line += ", ";
        line += stepJson(steps[i]).dump();
        // A move's flight (the run after the release) closes its line.
        const bool endsMove = steps[i].kind == Step::Run && (i == 0 || steps[i - 1].kind == Step::Release);
        if (endsMove) lines.push_back(line), line.clear();
    }
    // Steps after the last flight still get a line, or their input would be lost.
    if (!line.empty()) lines.push_back(line);
    json expect = {{"finishplace/levelfinishscript/bolumbitti", true}, {"tavsan/tavsankontrol/dead", false}};
    if (allStars) expect["tavsan/tavsankontrol/starsayisi"] = 3;
    lines.push_back(json{{"expect", expect}}.dump());

    int jumps = 0;
    // A move with hold 0 only waits: holds 40, 0, 24 count as 2 jumps.
    for (const Action& a : actions) jumps += a.hold > 0;
    std::ostringstream out;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", r.frames * kFrameSeconds);
    const std::string what = allStars ? "with all three stars" : "to the finish";
    // The outer JSON is written by hand to keep each move on one line; dump() quotes and escapes
    // the texts put into it.
    out << "{\n  \"comment\": " << json(level.name() + ": a play-through " + what + " found by springhare-solve, " +
                                         std::to_string(jumps) + " jumps, " + seconds + " s, " +
                                         std::to_string(r.stars) + " stars. Each line after the first is one jump.")
                                        .dump()
        << ",\n  \"scene\": " << level.index();
    // Names the level's own list, not the copy pin() makes, so the scenario does not depend on
    // that copy.
    if (!level.buildList.empty()) out << ",\n  \"build_list\": " << json(level.buildList.string()).dump();
    out << ",\n  \"prefs\": {\"age\": \"" << level.variant << "\"},\n  \"steps\": [\n";
    for (std::size_t i = 0; i < lines.size(); ++i) out << "    " << lines[i] << (i + 1 < lines.size() ? ",\n" : "\n");
    out << "  ]\n}\n";
    r.text = out.str();
    return r;
}

std::string verify(const std::string& text, const fs::path& scratch) {
    fs::create_directories(scratch);
    const fs::path file = scratch / "verify.json";
    {
        // The inner scope closes the file, so the runner reads it whole.
        std::ofstream f(file);
        f << text;
    }
    std::ostringstream out, err;
    const int code = engine::runScenario(file, out, err);
    fs::remove(file);
    if (code == 0) return {};
    return "the scenario runner exits " + std::to_string(code) + ": " + out.str() + err.str();
}

void writeAtomically(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    const fs::path tmp = file.string() + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) throw std::runtime_error(file.string() + ": cannot write");
        f << text;
        // Flushing first brings a failed write to light here, before the rename can replace the
        // old file.
        f.flush();
        if (!f) throw std::runtime_error(file.string() + ": cannot write");
    }
    fs::rename(tmp, file);
}

}  // namespace sh::solver
