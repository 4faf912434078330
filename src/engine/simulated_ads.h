#pragma once
// Our simulated advertising SDK: adverts that load after set delays, cover the
// game for a while and report the events a real SDK would, on the SDK's own
// clock.
#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace sh::engine {

struct AdSettings {
    /// Seconds after initialisation (and after each show) until an advert of
    /// that kind is ready; nullopt = no fill, never ready.
    std::optional<float> interstitialReadyAfter = 0.f;
    std::optional<float> rewardedReadyAfter = 0.f;
    /// What the viewer does with a rewarded video: watches it to the end,
    /// closes it halfway, or it fails to show.
    enum class Outcome { Complete, Closed, Fail } rewardedOutcome = Outcome::Complete;
    /// Seconds an advert covers the game.
    float duration = 5.f;
    std::string failError = "Simulated show failure";
};

struct AdRecord {
    int frame = 0;
    std::string kind;  // "interstitial" or "rewarded"; "" for "initialise"
    std::string what;  // "initialise", "show", or the event name ("Shown", "Closed", ...)
    int code = 0;      // the event code; 0 for "initialise" and "show"
    std::string error;
};

/// One call the game made, whether or not it took effect. The game may call
/// every frame, so the texts are the SDK's own constants, not copies.
struct AdCall {
    int frame = 0;
    const char* call = "";     // "initialise", "show"
    const char* kind = "";     // "interstitial" or "rewarded"; "" for "initialise"
    const char* outcome = "";  // initialise: "initialised", "already initialised", "no network";
                               // show: "shown", "not ready", "failed"
};

class SimulatedAds final : public sh::Ads {
public:
    SimulatedAds(AdSettings settings, const sh::Application& app);
    // Queued events point into this object.
    SimulatedAds(const SimulatedAds&) = delete;
    SimulatedAds& operator=(const SimulatedAds&) = delete;

    /// Succeeds only while the network is reachable; after the first success
    /// further calls do nothing.
    void initialise() override;
    /// Loaded and nothing covering the game.
    bool interstitialReady() const override;
    void showInterstitial() override;
    bool rewardedReady() const override;
    void showRewarded() override;
    void setInterstitialHandler(sh::AdHandler h) override;
    void setRewardedHandler(sh::AdHandler h) override;

    /// Advances the SDK's clock (unscaled time: it runs while the game is
    /// paused) and delivers the events that are due. Events raised by a call
    /// or by a handler are delivered by the next update, never inside it.
    void update(float seconds);

    bool initialised() const { return initialised_; }
    const AdSettings& settings() const { return settings_; }

    // For the front-ends.
    bool covering() const;
    bool coveringRewarded() const;
    /// Seconds until the covering advert goes away; 0 when none covers.
    float remaining() const;
    /// The close control: ends the covering advert now with Closed only (a
    /// rewarded video closed early earns no reward).
    void closeEarly();

    // For the scenario runner.
    void setFrame(int frame) { frame_ = frame; }
    /// Keeps the records and calls below. Off in the game itself: the game asks
    /// every frame, and a record of every ask would grow for as long as it runs.
    void keepRecords(bool on) { keepRecords_ = on; }
    /// An event of `kind` ("interstitial" or "rewarded") as a real SDK may
    /// send it at any time, delivered by the next update. False for another kind.
    bool inject(const std::string& kind, int code, std::string error = {});
    /// Every initialise that took effect, every show call and every event
    /// delivered, in order.
    const std::vector<AdRecord>& records() const { return records_; }
    /// Every initialise and show call the game made, with its outcome.
    const std::vector<AdCall>& calls() const { return calls_; }

private:
    enum class State { Idle, Loading, Ready, Showing, NoFill };
    struct Kind {
        const char* name;
        std::optional<float> readyAfter;
        sh::AdHandler handler;
        State state = State::Idle;
        double dueAt = 0;  // Loading: when it becomes ready; Showing: when the show ends
        bool earnsReward = false;
    };
    struct Event {
        Kind* kind;
        int code;
        std::string error;
    };

    void show(Kind& kind);
    void startLoading(Kind& kind, double from);
    void endShow(Kind& kind, double at);
    void runDue();
    void queue(Kind& kind, int code, std::string error = {});
    void record(const Kind* kind, std::string what, int code = 0, std::string error = {});

    AdSettings settings_;
    const sh::Application& app_;
    Kind interstitial_;
    Kind rewarded_;
    bool initialised_ = false;
    bool keepRecords_ = false;
    double now_ = 0;
    int frame_ = 0;
    std::vector<Event> pending_;
    std::vector<AdRecord> records_;
    std::vector<AdCall> calls_;
};

}  // namespace sh::engine
