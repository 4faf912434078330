/*
 * Moves two advert kinds, interstitial and rewarded, through load and show on a clock that only
 * update advances. After a successful initialise a kind goes from Idle to Loading, Ready, Showing
 * and back to Loading, or stays in NoFill when its settings give no delay. runDue makes the timed
 * changes, while show and closeEarly make those the game or the viewer asks for. They queue their
 * events in pending_, and update is the one place that calls the handlers. Both kinds share the
 * clock and the rule that one advert at most covers the game.
 */
#include "engine/simulated_ads.h"

#include <algorithm>
#include <utility>

namespace sh::engine {
namespace {

// Absorbs the rounding of summed frame durations, so an advert due at 5 s is
// not a frame late after 300 frames of 1/60 s.
constexpr double dueTolerance = 1e-6;

}  // namespace

// Both kinds stay Idle until initialise succeeds. The application is held by reference, so it must
// outlive this object.
SimulatedAds::SimulatedAds(AdSettings settings, const sh::Application& app)
    : settings_(std::move(settings)), app_(app) {
    // The name is a literal, so an AdCall can keep the bare pointer. inject compares against it
    // too.
    interstitial_.name = "interstitial";
    interstitial_.readyAfter = settings_.interstitialReadyAfter;
    rewarded_.name = "rewarded";
    rewarded_.readyAfter = settings_.rewardedReadyAfter;
}

void SimulatedAds::initialise() {
    // Worked out before initialised_ changes, so the call log also tells of attempts that had no
    // effect.
    const char* outcome = initialised_ ? "already initialised" : !app_.networkReachable() ? "no network" : "initialised";
    if (keepRecords_) calls_.push_back(AdCall{frame_, "initialise", "", outcome});
    if (initialised_ || !app_.networkReachable()) return;
    initialised_ = true;
    record(nullptr, "initialise");
    for (Kind* kind : {&interstitial_, &rewarded_}) {
        if (kind->readyAfter) {
            startLoading(*kind, now_);
        } else {
            kind->state = State::NoFill;
            // The failure waits in the queue like other events, so a handler set after initialise
            // but before the next update still hears it.
            queue(*kind, AdEvent::LoadFailed, "No fill");
        }
    }
    runDue();  // a zero delay is ready at once
}

bool SimulatedAds::interstitialReady() const {
    return interstitial_.state == State::Ready && !covering();
}

bool SimulatedAds::rewardedReady() const { return rewarded_.state == State::Ready && !covering(); }

void SimulatedAds::showInterstitial() { show(interstitial_); }

void SimulatedAds::showRewarded() { show(rewarded_); }

void SimulatedAds::setInterstitialHandler(sh::AdHandler h) { interstitial_.handler = std::move(h); }

void SimulatedAds::setRewardedHandler(sh::AdHandler h) { rewarded_.handler = std::move(h); }

void SimulatedAds::show(Kind& kind) {
    record(&kind, "show");
    // An advert that is ready is refused as well while the other kind is showing.
    if (kind.state != State::Ready || covering()) {
        if (keepRecords_) calls_.push_back(AdCall{frame_, "show", kind.name, "not ready"});
        queue(kind, AdEvent::ShowFailed, "Not ready");
        return;
    }
    const bool rewarded = &kind == &rewarded_;
    const auto outcome = settings_.rewardedOutcome;
    const bool fails = rewarded && outcome == AdSettings::Outcome::Fail;
    if (keepRecords_) calls_.push_back(AdCall{frame_, "show", kind.name, fails ? "failed" : "shown"});
    if (fails) {
        // A failed show still uses the advert up.
        queue(kind, AdEvent::ShowFailed, settings_.failError);
        // The reload starts after ShowFailed is queued, so with a zero delay the handler hears
        // ShowFailed first and Loaded second.
        startLoading(kind, now_);
        runDue();
        return;
    }
    // A negative duration counts as zero. Such an advert still covers the game until the next
    // update, because this path does not call runDue.
    const double duration = std::max(0.f, settings_.duration);
    kind.state = State::Showing;
    kind.earnsReward = rewarded && outcome == AdSettings::Outcome::Complete;
    // The simulated viewer of a Closed video gives up halfway.
    kind.dueAt = now_ + (rewarded && outcome == AdSettings::Outcome::Closed ? duration / 2 : duration);
    queue(kind, AdEvent::Shown);
}

// Needs readyAfter to be set: initialise checks it, and the other callers hold a kind that has
// already been through Loading.
void SimulatedAds::startLoading(Kind& kind, double from) {
    kind.state = State::Loading;
    kind.dueAt = from + std::max(0.f, *kind.readyAfter);
}

// Queues Rewarded before Closed. The reload counts from `at`, the moment the show ended, so a long
// frame does not push the next advert back.
void SimulatedAds::endShow(Kind& kind, double at) {
    if (kind.earnsReward) queue(kind, AdEvent::Rewarded);
    kind.earnsReward = false;
    queue(kind, AdEvent::Closed);
    startLoading(kind, at);
}

// Runs the loads and show ends that are due by now, earliest first.
void SimulatedAds::runDue() {
    // One long step can pass several deadlines. With a show due at 5 s, a reload delay of 2 s and
    // a clock that jumps to 10 s, the first pass closes the show and sets the load due at 7 s, and
    // the second makes it Ready. The loop ends because Ready has no deadline.
    for (;;) {
        Kind* next = nullptr;
        for (Kind* kind : {&interstitial_, &rewarded_}) {
            const bool timed = kind->state == State::Loading || kind->state == State::Showing;
            if (timed && kind->dueAt <= now_ + dueTolerance && (next == nullptr || kind->dueAt < next->dueAt))
                next = kind;
        }
        if (next == nullptr) return;
        if (next->state == State::Loading) {
            next->state = State::Ready;
            queue(*next, AdEvent::Loaded);
        } else {
            endShow(*next, next->dueAt);
        }
    }
}

void SimulatedAds::update(float seconds) {
    // A zero or negative step leaves the clock alone but still delivers what is queued.
    if (seconds > 0) now_ += seconds;
    runDue();
    // Events that the handlers cause wait for the next update.
    std::vector<Event> due;
    // Swapping empties pending_ first, so a handler that calls show adds to a different vector
    // from the one being walked.
    due.swap(pending_);
    for (Event& e : due) {
        record(e.kind, AdEvent::name(e.code), e.code, e.error);
        // A copy: the handler may replace itself.
        const sh::AdHandler handler = e.kind->handler;
        if (handler) handler(e.code, e.error);
    }
}

bool SimulatedAds::covering() const {
    return interstitial_.state == State::Showing || rewarded_.state == State::Showing;
}

bool SimulatedAds::coveringRewarded() const { return rewarded_.state == State::Showing; }

float SimulatedAds::remaining() const {
    for (const Kind* kind : {&interstitial_, &rewarded_})
        if (kind->state == State::Showing) return static_cast<float>(std::max(0.0, kind->dueAt - now_));
    return 0.f;
}

void SimulatedAds::closeEarly() {
    for (Kind* kind : {&interstitial_, &rewarded_}) {
        if (kind->state != State::Showing) continue;
        // Cleared first so that endShow queues Closed without Rewarded.
        kind->earnsReward = false;
        endShow(*kind, now_);
    }
    runDue();
}

// Queues the event and leaves the state alone: an injected Loaded does not make the advert ready.
bool SimulatedAds::inject(const std::string& kind, int code, std::string error) {
    Kind* k = kind == interstitial_.name ? &interstitial_ : kind == rewarded_.name ? &rewarded_ : nullptr;
    if (k == nullptr) return false;
    queue(*k, code, std::move(error));
    return true;
}

void SimulatedAds::queue(Kind& kind, int code, std::string error) {
    pending_.push_back(Event{&kind, code, std::move(error)});
}

void SimulatedAds::record(const Kind* kind, std::string what, int code, std::string error) {
    if (keepRecords_) records_.push_back(AdRecord{frame_, kind != nullptr ? kind->name : "", std::move(what), code, std::move(error)});
}

}  // namespace sh::engine
