/*
 * Drives one play of a level frame by frame and records it as it goes. Presses, releases and taps
 * only enter two lists, the steps to replay and the pointer events still due; the next frame()
 * hands the due events to the runtime's input queue and runs the frame. Input must therefore be
 * asked for before the frame it is meant for.
 */
#include "level_run.h"

#include "engine/calendar.h"
#include "engine/ui.h"

namespace sh::solver {

namespace fs = std::filesystem;

LevelRun::LevelRun(int index, char variant, const fs::path& scratch, const fs::path& buildList) {
    // As the scenario runner sets up a scenario with only "scene" and "prefs".
    engine::HostOptions o;
    o.echoLog = false;
    o.language = "English";
    o.network = true;
    o.manualClock = *engine::parseMoment("2026-01-01 12:00:00");
    o.runtime.buildList = buildList;
    fs::create_directories(scratch);
    o.prefsFile = scratch / "preferences.json";
    std::error_code ec;
    fs::remove(o.prefsFile, ec);  // every attempt starts from a fresh store
    host_ = std::make_unique<engine::Host>(o);
    host_->prefs().setString("age", std::string(1, variant));
    host_->runtime().loadSceneNow(index);
}

LevelRun::~LevelRun() = default;

void LevelRun::queue(Step::Kind kind, const std::string& widget) {
    steps_.push_back({kind, 0, widget});
    // A tap is one step but two events: down in the next frame(), up in the one after.
    if (kind != Step::Release) pending_.push_back({0, true, widget});
    if (kind == Step::Release) pending_.push_back({0, false, widget});
    if (kind == Step::Tap) pending_.push_back({1, false, widget});
}

void LevelRun::press(const std::string& widget) { queue(Step::Press, widget); }
void LevelRun::release(const std::string& widget) { queue(Step::Release, widget); }
void LevelRun::tap(const std::string& widget) { queue(Step::Tap, widget); }

void LevelRun::frame() {
    engine::Runtime& r = rt();
    for (auto& p : pending_) {
        if (p.frame != 0) continue;
        engine::ObjectImpl* w = r.findObject(p.widget);
        if (!w || !w->widget_) throw std::runtime_error("the level has no widget '" + p.widget + "'");
        const Vec2 at = engine::widgetRect(*w, r.config().screen).centre();
        r.inputState().queue({p.down ? engine::PointerEvent::Down : engine::PointerEvent::Up, 0, at});
    }
    // The events just sent must go before the rest count down, or a tap's release would drop from
    // 1 to 0 and be erased unsent.
    std::erase_if(pending_, [](const Pending& p) { return p.frame == 0; });
    for (auto& p : pending_) --p.frame;
    r.frame(float(kFrameSeconds));
    ++frames_;
    // Frames in a row share one Run step: a tap and two frames are kept as Tap, Run 2.
    if (!steps_.empty() && steps_.back().kind == Step::Run) ++steps_.back().frames;
    else steps_.push_back({Step::Run, 1, {}});
}

}  // namespace sh::solver
