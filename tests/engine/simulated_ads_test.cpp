/*
 * Drives the simulated adverts through a fixed half-second clock and checks what they report
 * through two channels: the text records, stamped with a frame number, and the codes passed to the
 * handlers. Each test builds the simulator with its own load delays and show length, calls
 * initialise, then alternates show calls with update steps. Calls are recorded at the current
 * frame, while their outcomes arrive in a later update, so the expected lists fix both order and
 * timing. The simulator shares the fixture's application object, through which a test switches the
 * network off and on.
 */
#include "engine/simulated_ads.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"

using sh::engine::AdSettings;
using sh::engine::EngineApplication;
using sh::engine::SimulatedAds;
using Strings = std::vector<std::string>;

namespace {

// Frames of half a second; records read as "frame kind what (error)".
class AdsTest : public ::testing::Test {
protected:
    // Replaces any earlier simulator, so a test can call this once per case. The frame counter and
    // the handled list belong to the fixture and carry over; a looping test has to reset the
    // counter itself. Recording is chosen before initialise can produce its first record.
    void make(AdSettings settings) {
        ads = std::make_unique<SimulatedAds>(std::move(settings), app);
        ads->keepRecords(keep);
        ads->setInterstitialHandler([this](int code, const std::string& error) {
            handled.push_back("interstitial " + std::to_string(code) + " " + error);
        });
        ads->setRewardedHandler([this](int code, const std::string& error) {
            handled.push_back("rewarded " + std::to_string(code) + " " + error);
        });
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            // The frame number is set before the update, so events raised inside it carry the new
            // number: the first update after construction reports as frame 1, and calls made
            // before it as frame 0.
            ads->setFrame(++frame);
            ads->update(0.5f);
        }
    }
    Strings records() const {
        Strings out;
        for (const auto& r : ads->records()) {
            // A record without an advert kind, such as initialise, prints "-" so that the columns
            // stay aligned.
            std::string line = std::to_string(r.frame) + " " + (r.kind.empty() ? "-" : r.kind) + " " + r.what;
            if (!r.error.empty()) line += " (" + r.error + ")";
            out.push_back(line);
        }
        return out;
    }

    // Declared before the simulator, which refers to it, so that it is destroyed after it.
    EngineApplication app;
    bool keep = true;
    std::unique_ptr<SimulatedAds> ads;
    Strings handled;
    int frame = 0;
};

}  // namespace

// Time runs from the show call at frame 2: two seconds are four frames, so it closes at frame 6,
// and the one-second reload counted from there is ready at frame 8. The rewarded advert has no
// ready time, so its load fails in the first update.
TEST_F(AdsTest, InterstitialLoadsShowsClosesAndReloadsFromTheEndOfTheShow) {
    make({.interstitialReadyAfter = 1.f, .rewardedReadyAfter = std::nullopt, .duration = 2.f});
    EXPECT_FALSE(ads->interstitialReady());
    ads->initialise();
    EXPECT_FALSE(ads->interstitialReady());
    run(2);  // t = 1.0
    ASSERT_TRUE(ads->interstitialReady());

    ads->showInterstitial();
    EXPECT_FALSE(ads->interstitialReady());
    EXPECT_TRUE(ads->covering());
    EXPECT_FALSE(ads->coveringRewarded());
    EXPECT_FLOAT_EQ(ads->remaining(), 2.f);
    run(1);
    EXPECT_FLOAT_EQ(ads->remaining(), 1.5f);
    run(3);  // the show ends at t = 3.0, frame 6
    EXPECT_FALSE(ads->covering());
    EXPECT_FLOAT_EQ(ads->remaining(), 0.f);
    EXPECT_FALSE(ads->interstitialReady());
    run(2);
    EXPECT_TRUE(ads->interstitialReady());

    EXPECT_EQ(records(), (Strings{"0 - initialise", "1 rewarded LoadFailed (No fill)", "2 interstitial Loaded", "2 interstitial show", "3 interstitial Shown",
                                  "6 interstitial Closed", "8 interstitial Loaded"}));
    // The handler codes seen here are -1 for a failed load, 3 for loaded, 4 for shown and 0 for
    // closed. The initialise and show calls appear in the records but reach no handler.
    EXPECT_EQ(handled, (Strings{"rewarded -1 No fill", "interstitial 3 ", "interstitial 4 ",
                                "interstitial 0 ", "interstitial 3 "}));
}

TEST_F(AdsTest, RewardedOutcomes) {
    struct Case {
        AdSettings::Outcome outcome;
        bool covers;
        Strings afterShow;
    };
    // All three cases show at frame 2 with a one-second reload. A completed show ends at frame 6
    // and reloads by 8; one closed halfway ends at 4 and reloads by 6. A failed show has no
    // length, so the reload counts from the call itself and is ready at 4, although the failure is
    // reported at 3.
    const Case cases[] = {
        {AdSettings::Outcome::Complete, true,
         {"3 rewarded Shown", "6 rewarded Rewarded", "6 rewarded Closed", "8 rewarded Loaded"}},
        // The viewer closes it halfway: no reward.
        {AdSettings::Outcome::Closed, true, {"3 rewarded Shown", "4 rewarded Closed", "6 rewarded Loaded"}},
        // Nothing covers the game, and the advert is used up all the same.
        {AdSettings::Outcome::Fail, false, {"3 rewarded ShowFailed (Simulated show failure)", "4 rewarded Loaded"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        frame = 0;
        // A hundred seconds is 200 frames, far beyond the nine run here, which keeps interstitial
        // events out of the expected records.
        make({.interstitialReadyAfter = 100.f, .rewardedReadyAfter = 1.f, .rewardedOutcome = c.outcome, .duration = 2.f});
        ads->initialise();
        run(2);
        ASSERT_TRUE(ads->rewardedReady());
        ads->showRewarded();
        EXPECT_FALSE(ads->rewardedReady());
        EXPECT_EQ(ads->covering(), c.covers);
        EXPECT_EQ(ads->coveringRewarded(), c.covers);
        run(7);

        Strings expected = {"0 - initialise", "2 rewarded Loaded", "2 rewarded show"};
        expected.insert(expected.end(), c.afterShow.begin(), c.afterShow.end());
        EXPECT_EQ(records(), expected);
        EXPECT_TRUE(ads->rewardedReady());
    }
}

// Repeated initialise calls leave one record and do not restart loading. A delay of zero still
// waits for an update, so the rewarded advert loads at frame 1, not 0.
TEST_F(AdsTest, NoFillFailsLoadingOnceAndNeverBecomesReady) {
    make({.interstitialReadyAfter = std::nullopt, .rewardedReadyAfter = 0.f});
    ads->initialise();
    ads->initialise();
    run(1);
    ads->initialise();
    run(20);
    EXPECT_FALSE(ads->interstitialReady());
    EXPECT_TRUE(ads->rewardedReady());
    ads->showInterstitial();
    run(1);
    EXPECT_EQ(records(), (Strings{"0 - initialise", "1 interstitial LoadFailed (No fill)", "1 rewarded Loaded",
                                  "21 interstitial show", "22 interstitial ShowFailed (Not ready)"}));
}

TEST_F(AdsTest, InitialiseNeedsTheNetworkAndMayBeRetried) {
    make({});
    app.setNetworkReachable(false);
    ads->initialise();
    // The refused attempt leaves no record, but the frames still count, which is why the
    // successful one is stamped 4.
    run(4);
    EXPECT_FALSE(ads->initialised());
    EXPECT_FALSE(ads->interstitialReady());
    EXPECT_FALSE(ads->rewardedReady());
    EXPECT_TRUE(ads->records().empty());

    app.setNetworkReachable(true);
    ads->initialise();
    EXPECT_TRUE(ads->initialised());
    ads->initialise();
    run(1);
    app.setNetworkReachable(false);  // once initialised, losing the network changes nothing here
    ads->initialise();
    EXPECT_TRUE(ads->interstitialReady());
    EXPECT_EQ(records(), (Strings{"4 - initialise", "5 interstitial Loaded", "5 rewarded Loaded"}));
}

TEST_F(AdsTest, CloseEarlyEndsTheShowWithClosedOnly) {
    for (const bool rewarded : {true, false}) {
        SCOPED_TRACE(rewarded ? "rewarded" : "interstitial");
        frame = 0;
        make({.duration = 10.f});
        ads->initialise();
        run(1);
        rewarded ? ads->showRewarded() : ads->showInterstitial();
        run(2);
        ASSERT_TRUE(ads->covering());
        ads->closeEarly();
        EXPECT_FALSE(ads->covering());
        EXPECT_FLOAT_EQ(ads->remaining(), 0.f);
        ads->closeEarly();  // nothing left to close
        // Thirty frames are 15 seconds, past the natural end of the ten-second show, so a second
        // Closed or a late reward would appear in the records.
        run(30);

        const std::string kind = rewarded ? "rewarded" : "interstitial";
        const Strings all = records();
        // Skips the initialise record and the two Loaded records of frame 1. The early close
        // happens at frame 3, but its event is delivered by the next update, at frame 4.
        const Strings afterShow(all.begin() + 3, all.end());
        EXPECT_EQ(afterShow, (Strings{"1 " + kind + " show", "2 " + kind + " Shown", "4 " + kind + " Closed",
                                      "4 " + kind + " Loaded"}));
    }
}

TEST_F(AdsTest, EventsArriveInTheNextUpdateNeverInsideTheCall) {
    make({});
    ads->showRewarded();  // before initialisation: not ready
    EXPECT_TRUE(handled.empty());
    run(1);
    EXPECT_EQ(handled, Strings{"rewarded 5 Not ready"});

    // A handler that shows the advert as soon as it is loaded.
    ads->setInterstitialHandler([this](int code, const std::string&) {
        handled.push_back("interstitial " + std::to_string(code));
        if (code == sh::AdEvent::Loaded) {
            ads->showInterstitial();
            handled.push_back("shown from handler");
        }
    });
    ads->initialise();
    handled.clear();
    // "shown from handler" directly follows the Loaded entry: showing from inside a handler does
    // not call the handler again before returning. The Shown event, code 4, waits for the
    // following update even though the show began during this one.
    run(1);
    EXPECT_EQ(handled, (Strings{"interstitial 3", "shown from handler", "rewarded 3 "}));
    run(1);
    EXPECT_EQ(handled.back(), "interstitial 4");
}

TEST_F(AdsTest, NothingElseIsReadyWhileAnAdvertCoversTheGame) {
    make({.duration = 2.f});
    ads->initialise();
    run(1);
    ads->showRewarded();
    EXPECT_FALSE(ads->interstitialReady());
    ads->showInterstitial();
    run(1);
    EXPECT_TRUE(ads->covering());
    run(4);
    // The interstitial is ready again with no second Loaded record: the refused show did not use
    // it up, it was only held back while the rewarded advert covered the game.
    EXPECT_TRUE(ads->interstitialReady());

    const Strings all = records();
    EXPECT_EQ(Strings(all.begin() + 3, all.end()),
              (Strings{"1 rewarded show", "1 interstitial show", "2 rewarded Shown", "2 interstitial ShowFailed (Not ready)",
                       "5 rewarded Rewarded", "5 rewarded Closed", "5 rewarded Loaded"}));
}

// The game asks for adverts every frame: unless the runner asks for the
// records, none are kept, or they would grow for as long as the game runs.
TEST_F(AdsTest, KeepsNoRecordsUnlessAsked) {
    keep = false;
    make({.interstitialReadyAfter = 1.f, .rewardedReadyAfter = std::nullopt, .duration = 2.f});
    // Fifty seconds of asking every frame, long enough for repeated loads, shows and refusals, any
    // of which would leave a record if recording were on.
    for (int i = 0; i < 100; ++i) {
        ads->initialise();
        ads->showInterstitial();
        run(1);
    }
    EXPECT_TRUE(ads->records().empty());
    EXPECT_TRUE(ads->calls().empty());
    EXPECT_TRUE(ads->initialised());
}
