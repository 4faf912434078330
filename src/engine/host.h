#pragma once
// A runtime with its services, as the scenario runner, the tests and the
// front-ends set it up.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "application.h"
#include "calendar.h"
#include "devlog.h"
#include "preferences.h"
#include "runtime.h"
#include "simulated_ads.h"

namespace sh::engine {

struct HostOptions {
    RuntimeConfig runtime;
    std::filesystem::path prefsFile = defaultPreferencesPath();
    /// Set: the calendar reads a clock that moves only when told, from this moment.
    std::optional<Moment> manualClock;
    /// How far into its first second the manual clock starts, 0 to 1.
    double manualClockFraction = 0;
    /// What moves the manual clock besides being told.
    enum class ClockRuns { Still, Wall, Game } clockRuns = ClockRuns::Still;
    std::string language;  // empty: the device's
    bool network = true;
    AdSettings ads;
    bool echoLog = true;
};

class Host {
public:
    explicit Host(HostOptions options);
    ~Host();

    Runtime& runtime() { return *runtime_; }
    DevLog& log() { return log_; }
    FilePreferences& prefs() { return *prefs_; }
    SimulatedAds& ads() { return *ads_; }
    EngineApplication& app() { return app_; }
    /// nullptr unless the host runs on a manual clock.
    ManualClock* clock() { return clock_.get(); }
    /// Lets the manual clock run on with each frame's unscaled time (as a
    /// device clock does) or with game time, or keeps it still.
    void setClockRuns(HostOptions::ClockRuns r) { clockRuns_ = r; }

private:
    DevLog log_;
    EngineApplication app_;
    std::unique_ptr<ManualClock> clock_;
    HostOptions::ClockRuns clockRuns_ = HostOptions::ClockRuns::Still;
    std::unique_ptr<EngineCalendar> calendar_;
    std::unique_ptr<FilePreferences> prefs_;
    std::unique_ptr<SimulatedAds> ads_;
    std::unique_ptr<Runtime> runtime_;
};

}  // namespace sh::engine
