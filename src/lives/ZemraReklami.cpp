#include "lives/ZemraReklami.h"

#include <string>

#include "lives/lives_ledger.h"
#include "lives/texts.h"

namespace {

// The running game's services: the reward may arrive after the scene that
// asked for it has gone. One per thread, as the solver runs a game on each.
thread_local sh::Log* rewardedLog = nullptr;
thread_local sh::Preferences* rewardedPrefs = nullptr;

/// The rewarded-video event handler: one function for the whole run, created
/// the first time it is needed; it refers to no ZemraReklami object.
const sh::AdHandler& rewardedHandler(sh::Game& game) {
    rewardedLog = &game.log();
    rewardedPrefs = &game.prefs();
    static const sh::AdHandler handler = [](int code, const std::string& error) {
        sh::Log& out = *rewardedLog;
        out.write(std::string("RewardVideoDelegate:") + sh::AdEvent::name(code) + "\n" + error);
        switch (code) {
            case sh::AdEvent::Closed: out.write("Rewarded video ad has been closed."); break;
            case sh::AdEvent::Rewarded:
                out.write("Rewarded video ad has been played finish, give rewards to the player.");
                sh::lives::refillLives(*rewardedPrefs);
                break;
            case sh::AdEvent::Clicked: out.write("Rewarded video ad has been clicked."); break;
            case sh::AdEvent::Shown: out.write("Rewarded video ad has shown successful."); break;
            case sh::AdEvent::ShowFailed: out.write("Rewarded video ad show failed, the error message:" + error); break;
            default: break;
        }
    };
    return handler;
}

}  // namespace

void ZemraReklami::onStart() { game().ads().setRewardedHandler(rewardedHandler(game())); }

void ZemraReklami::update() {
    if (game().app().networkReachable() && onetime) {
        onetime = false;
        game().ads().initialise();
    }
    if (rewardedReklamGosterilecek && game().ads().rewardedReady()) {
        game().ads().showRewarded();
        rewardedReklamGosterilecek = false;
    }
    if (timeactive && time < 4) {
        // Wall-clock time, so the warning also goes while the game stands still.
        time = static_cast<float>((game().calendar().now() - time1).seconds());
    } else {
        time = 0;
        timeactive = false;
        if (reklamuyarisiyeri) reklamuyarisiyeri->object().setActive(false);
    }
}

void ZemraReklami::RewardedReklamGoster() {
    if (game().ads().rewardedReady()) {
        rewardedReklamGosterilecek = true;  // shown in this behaviour's next frame step
        return;
    }
    if (reklamuyarisi)
        reklamuyarisi->setText(std::string(
            sh::texts::lookup(sh::texts::Message::AdvertWarning, game().app().systemLanguage())));
    if (reklamuyarisiyeri) reklamuyarisiyeri->object().setActive(true);
    timeactive = true;
    time1 = game().calendar().now();
    // A press in the frame after the last one of a warning would otherwise be
    // hidden again at once by the stale count of 4.
    time = 0;
}

void ZemraReklami::describe(sh::Describe<ZemraReklami>& d) {
    d.priv("onetime", &ZemraReklami::onetime)
        .priv("rewardedReklamGosterilecek", &ZemraReklami::rewardedReklamGosterilecek)
        .pub("reklamuyarisi", &ZemraReklami::reklamuyarisi)
        .pub("reklamuyarisiyeri", &ZemraReklami::reklamuyarisiyeri)
        .priv("time", &ZemraReklami::time)
        .priv("timeactive", &ZemraReklami::timeactive)
        .priv("time1", &ZemraReklami::time1)
        .op("RewardedReklamGoster", &ZemraReklami::RewardedReklamGoster)
        .needsFields({"reklamuyarisi", "reklamuyarisiyeri"});
}

static sh::Registered<ZemraReklami> registered("ZemraReklami");
