/*
 * Builds the services in dependency order, hands the runtime raw pointers to them, and hooks its
 * frame start and commit to drive clock, log, ads and preferences.
 */
#include "host.h"

namespace sh::engine {

Host::Host(HostOptions o) {
    log_.setEcho(o.echoLog);
    if (!o.language.empty()) app_.setLanguage(o.language);
    app_.setNetworkReachable(o.network);
    if (o.manualClock) {
        clock_ = std::make_unique<ManualClock>(*o.manualClock, o.manualClockFraction);
        clockRuns_ = o.clockRuns;
        calendar_ = std::make_unique<EngineCalendar>(clock_->source());
    } else {
        calendar_ = std::make_unique<EngineCalendar>();
    }
    prefs_ = std::make_unique<FilePreferences>(o.prefsFile, log_);
    ads_ = std::make_unique<SimulatedAds>(o.ads, app_);
    Services s{prefs_.get(), calendar_.get(), &log_, &app_, ads_.get()};
    runtime_ = std::make_unique<Runtime>(o.runtime, s);
    runtime_->onFrameStart = [this](int frame, float seconds) {
        // The clock moves before the other services are updated; Still matches neither test.
        if (clock_ && clockRuns_ == HostOptions::ClockRuns::Wall) clock_->run(seconds);
        if (clock_ && clockRuns_ == HostOptions::ClockRuns::Game) clock_->run(runtime_->deltaTime());
        log_.setFrame(frame);
        ads_->setFrame(frame);
        ads_->update(seconds);
    };
    runtime_->onCommit = [this] { prefs_->commit(); };
}

// The runtime goes first, while the services it points to still exist.
Host::~Host() { runtime_.reset(); }

}  // namespace sh::engine
