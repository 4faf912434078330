#include "lives/yodo.h"

#include <string>

namespace {

// The running game's developer log; one per thread, as the solver runs a game on each.
thread_local sh::Log* interstitialLog = nullptr;

/// The interstitial event handler: one function for the whole run, created
/// the first time it is needed; it refers to no yodo object.
const sh::AdHandler& interstitialHandler(sh::Log& log) {
    interstitialLog = &log;
    static const sh::AdHandler handler = [](int code, const std::string& error) {
        sh::Log& out = *interstitialLog;
        out.write(std::string("InterstitialAdDelegate:") + sh::AdEvent::name(code) + "\n" + error);
        switch (code) {
            case sh::AdEvent::Closed: out.write("Interstital ad has been closed."); break;
            case sh::AdEvent::Clicked: out.write("Interstital ad has been clicked."); break;
            case sh::AdEvent::Shown: out.write("Interstital ad has been shown successful."); break;
            case sh::AdEvent::ShowFailed:
                out.write("Interstital ad has been show failed, the error message:" + error);
                break;
            default: break;  // a reward on an interstitial earns nothing
        }
    };
    return handler;
}

}  // namespace

void yodo::onStart() {
    if (game().app().networkReachable()) game().ads().initialise();
    game().ads().setInterstitialHandler(interstitialHandler(game().log()));
}

void yodo::update() {
    // Repeated initialisation is harmless: only the first success counts.
    if (game().app().networkReachable()) game().ads().initialise();
    if (onetime && game().ads().interstitialReady()) {
        onetime = false;
        game().ads().showInterstitial();
    }
}

void yodo::ShowAds() { onetime = true; }

void yodo::describe(sh::Describe<yodo>& d) { d.priv("onetime", &yodo::onetime).op("ShowAds", &yodo::ShowAds); }

static sh::Registered<yodo> registered("yodo");
