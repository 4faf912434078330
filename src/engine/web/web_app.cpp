/*
 * Connects the page to the game runtime. The constructor wires log, preferences, adverts and audio
 * into one Runtime; start() then loads the first scene and must run before the first frame().
 * Between frames, pointer(), key() and pause() turn browser events into engine pointer events and
 * collect them in one pending list. frame() passes that list through the advert gate, queues what
 * is left, steps the runtime and paints the result.
 */
#include "web_app.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "browser.h"
#include "canvas_painter.h"
#include "engine/application.h"
#include "engine/calendar.h"
#include "engine/desktop/input_map.h"
#include "engine/desktop/layout.h"
#include "engine/devlog.h"
#include "engine/load_error.h"
#include "engine/runtime.h"
#include "engine/simulated_ads.h"
#include "web_audio.h"
#include "web_preferences.h"

namespace sh::engine::web {

using namespace desktop;

namespace {

// Takes over a C string handed out by the page: it is copied and then freed here, so the caller
// must not use the pointer again. Null gives an empty string.
std::string takeString(char* p) {
    if (!p) return {};
    std::string s = p;
    std::free(p);
    return s;
}

}  // namespace

// Members are destroyed in reverse order, so the runtime goes before the ads, preferences, log and
// application it was given pointers to. A service added for the runtime belongs above it.
struct WebApp::State {
    WebOptions options;
    DevLog log;
    EngineApplication app;
    EngineCalendar calendar;
    std::unique_ptr<WebPreferences> prefs;
    std::unique_ptr<SimulatedAds> ads;
    std::unique_ptr<Runtime> runtime;
    WebAudio audio;
    CanvasPainter painter;
    PoseHistory poses;
    PointerTranslator pointers;
    KeyControls keys;
    AdvertGate gate;
    std::vector<PointerEvent> pending;
    bool closeHit = false;
    bool paused = false;
    Vec2 screen{1280, 720};
    // The number of scene events already handled; frame() compares against it to notice a scene
    // change.
    std::size_t scenesSeen = 0;

    void add(std::optional<PointerEvent> e) {
        if (e) pending.push_back(*e);
    }
    // Flips the y axis, since the canvas counts down from the top: with a height of 720, y 100
    // becomes 620. The height is the one the latest frame() was given.
    Vec2 toScreen(Vec2 p) const { return {p.x, screen.y - p.y}; }
};

WebApp::WebApp(WebOptions options) : s_(std::make_unique<State>()) {
    State& s = *s_;
    s.options = std::move(options);
    // The device language through the desktop's locale mapping, read once:
    // the game asks for it at the start menu.
    const std::string tag = takeString(sh_js_language());
    // An empty tag is read as "en"; a locale the mapping does not know passes its raw tag on
    // instead of "Unknown".
    const std::string known = languageFromLocale(tag.empty() ? "en" : tag);
    s.app.setLanguage(known == "Unknown" ? tag : known);
    s.app.setNetworkReachable(sh_js_online());
    s.prefs = std::make_unique<WebPreferences>(s.options.storeKey, s.log);
    s.ads = std::make_unique<SimulatedAds>(AdSettings{}, s.app);
    RuntimeConfig rc;
    rc.contentDir = s.options.contentDir;
    s.runtime = std::make_unique<Runtime>(rc, Services{s.prefs.get(), &s.calendar, &s.log, &s.app, s.ads.get()});
    // The reference to the state stays valid because the state lives on the heap behind s_ for as
    // long as the runtime does.
    s.runtime->onFrameStart = [&s](int frame, float seconds) {
        s.log.setFrame(frame);
        s.ads->setFrame(frame);
        s.ads->update(seconds);
    };
    s.runtime->setAudioOut(&s.audio);
}

WebApp::~WebApp() {
    // The audio member is declared after the runtime and so is destroyed before it; detaching it
    // first keeps the runtime from holding a dangling pointer.
    if (s_->runtime) s_->runtime->setAudioOut(nullptr);
}

Runtime& WebApp::runtime() { return *s_->runtime; }

bool WebApp::advertCovering() const { return s_->ads->covering(); }

bool WebApp::start(std::string& error) {
    State& s = *s_;
    try {
        s.runtime->loadSceneNow(s.options.startScene);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    s.painter.sceneBegan(*s.runtime);
    // Counts the events of the first load as handled, so the first frame does not announce the
    // same scene again.
    s.scenesSeen = s.runtime->sceneEvents().size();
    s.poses.capture(*s.runtime);
    return true;
}

void WebApp::pointer(int kind, int id, bool finger, Vec2 canvasPx) {
    State& s = *s_;
    const PointerSource src = finger ? PointerSource::Finger : PointerSource::Mouse;
    const Vec2 p = s.toScreen(canvasPx);
    switch (kind) {
        case 0: s.add(s.pointers.down(src, id, p)); break;
        case 1: s.add(s.pointers.move(src, id, p)); break;
        case 2: s.add(s.pointers.up(src, id, p)); break;
        // A contact the browser took away (a system gesture) clicks nothing.
        default: s.add(s.pointers.up(src, id, kCancelledAt)); break;
    }
}

void WebApp::key(const std::string& name, bool down) {
    State& s = *s_;
    // Only presses are swallowed under an advert. Releases still pass, so a key held when the
    // advert appeared does not stay down.
    if (down && s.ads->covering()) {
        if (name == "Escape") s.ads->closeEarly();  // the back key closes the advert
        return;
    }
    s.runtime->inputState().queueKey(name, down);
    auto k = down ? s.keys.press(*s.runtime, s.pointers, name, s.screen) : s.keys.release(s.pointers, name);
    s.pending.insert(s.pending.end(), k.begin(), k.end());
}

void WebApp::pause(bool on) {
    State& s = *s_;
    if (on == s.paused) return;
    s.paused = on;
    if (on) {
        // Fingers on the screen when the page went away are lifted, not released.
        auto k = s.keys.releaseAll(s.pointers);
        // The lifts wait in the pending list; frame() queues them even while paused, because it
        // returns only after the queueing.
        s.pending.insert(s.pending.end(), k.begin(), k.end());
        auto p = s.pointers.releaseAll();
        s.pending.insert(s.pending.end(), p.begin(), p.end());
    }
    s.runtime->applicationPause(on);
    s.audio.suspend(on);
}

void WebApp::online(bool on) { s_->app.setNetworkReachable(on); }

void WebApp::frame(double seconds, Vec2 canvas) {
    State& s = *s_;
    s.screen = canvas;
    s.runtime->setScreen(canvas);
    bool closeHit = false;
    for (const auto& pe : s.gate.filter(s.pending, s.ads->covering(), advertCloseBox(canvas), &closeHit))
        s.runtime->inputState().queue(pe);
    s.pending.clear();
    // Closed only after filtering, so the tap on the close box is itself judged with the advert
    // still covering the game.
    if (closeHit) s.ads->closeEarly();
    if (s.paused) return;
    // A long gap counts as a quarter second at most: 3 s steps the game by 0.25, and a negative
    // time by 0.
    s.runtime->frame(float(std::clamp(seconds, 0.0, 0.25)));
    // The step above may have changed scene, so the painter is told before it draws the new one.
    if (s.runtime->sceneEvents().size() != s.scenesSeen) {
        s.scenesSeen = s.runtime->sceneEvents().size();
        s.painter.sceneBegan(*s.runtime);
    }
    s.poses.capture(*s.runtime);
    s.painter.draw(*s.runtime, s.poses, *s.ads, canvas, s.app.systemLanguage());
}

}  // namespace sh::engine::web
