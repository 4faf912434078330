#pragma once
// One attempt at a level, set up and driven exactly as the scenario runner
// does it (the same host, store, clock, frame length and input queue), so the
// steps it keeps replay frame for frame in springhare-sim.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/host.h"
#include "engine/level_state.h"

namespace sh::solver {

/// A scenario step: press, release or tap a widget, or run frames.
struct Step {
    enum Kind { Run, Press, Release, Tap } kind;
    int frames = 0;      // Run
    std::string widget;  // Press, Release, Tap
};

class LevelRun {
public:
    /// Loads build index `index` with the saved age group `variant`. `scratch`
    /// is a folder this run alone uses for its preference store. Throws
    /// LoadError for content that does not load.
    LevelRun(int index, char variant, const std::filesystem::path& scratch,
             const std::filesystem::path& buildList = {});
    ~LevelRun();

    void press(const std::string& widget);
    void release(const std::string& widget);
    void tap(const std::string& widget);
    /// Runs one frame and keeps it in the steps.
    void frame();

    engine::RabbitState rabbit() { return engine::readRabbit(rt(), lookup_); }
    engine::Runtime& rt() { return host_->runtime(); }
    int frameCount() const { return frames_; }
    const std::vector<Step>& steps() const { return steps_; }

private:
    struct Pending {
        int frame;
        bool down;
        std::string widget;
    };
    void queue(Step::Kind kind, const std::string& widget);

    std::unique_ptr<engine::Host> host_;
    std::vector<Pending> pending_;
    std::vector<Step> steps_;
    engine::RabbitLookup lookup_;
    int frames_ = 0;
};

/// The frame length of every recording: the scenario runner's default.
inline constexpr double kFrameSeconds = 1.0 / 60.0;

}  // namespace sh::solver
