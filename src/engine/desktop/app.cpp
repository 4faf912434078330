/*
 * Plays the game in an SDL window, from the command line to the closing statistics. start() builds
 * the host, window, renderer, painter and mixer and loads the first scene, and has to succeed
 * before runFrame() is called. A frame polls SDL, turns mouse, finger, key and pad input into
 * pointer events, passes them through the advert gate to the runtime, then advances the game,
 * draws and presents. What these steps share lives in one State, which the destructor takes down
 * in dependency order, even after a start that failed halfway.
 */
#include "app.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <numeric>

#include "engine/host.h"
#include "engine/load_error.h"
#include "engine/scene_loader.h"
#include "input_map.h"
#include "layout.h"
#include "mixer_audio.h"
#include "painter.h"
#include "window_settings.h"

namespace sh::engine::desktop {

// ---- options -----------------------------------------------------------------

namespace {

// The whole text has to be the number: "12" passes, while "", "12x" and "+12" fail. A failed call
// may still have written `out` ("12x" leaves 12 there), so callers read it only after true.
bool toInt(const std::string& s, int& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

}  // namespace

std::string usageText() {
    return "usage: springhare [--language NAME] [--offline] [--scene INDEX|FILE.json] [--window WxH]\n"
           "                  [--fullscreen] [--screenshot FRAME FILE.png] [--stats]\n"
           "Without a display it says so and plays the headless demo instead.\n";
}

// One pass from left to right that stops at the first bad option. An option with values moves `i`
// past them, and a repeated option overwrites its earlier value. --help only sets a flag, so a bad
// option after it still makes the whole parse fail.
std::optional<DesktopOptions> parseOptions(const std::vector<std::string>& args, std::string& error) {
    DesktopOptions o;
    auto need = [&](std::size_t i, int n) {
        // With three arguments and i = 1, one value fits (2 < 3) but two do not (3 < 3).
        if (i + n < args.size()) return true;
        error = args[i] + " needs " + (n == 1 ? "a value" : std::to_string(n) + " values");
        return false;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--language") {
            if (!need(i, 1)) return std::nullopt;
            o.language = args[++i];
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--scene") {
            if (!need(i, 1)) return std::nullopt;
            o.scene = args[++i];
        } else if (a == "--window") {
            if (!need(i, 1)) return std::nullopt;
            const std::string v = args[++i];
            // Splits at the first x: "1280x720" gives 1280 and 720, while "1280x720x2" leaves
            // "720x2", which toInt() refuses.
            const auto x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !toInt(v.substr(0, x), w) || !toInt(v.substr(x + 1), h) ||
                w < kMinWindowSide || h < kMinWindowSide || w > kMaxWindowSide || h > kMaxWindowSide) {
                error = "--window wants WIDTHxHEIGHT in pixels, as 1280x720, not '" + v + "'";
                return std::nullopt;
            }
            o.width = w;
            o.height = h;
            o.windowGiven = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
            o.fullscreenGiven = true;
        } else if (a == "--screenshot") {
            if (!need(i, 2)) return std::nullopt;
            int f = 0;
            // The default of -1 means no screenshot, and start() and runFrame() test for > 0, so 0
            // has to be refused here rather than quietly starting a normal game.
            if (!toInt(args[i + 1], f) || f < 1) {
                error = "--screenshot wants a frame count of at least 1, not '" + args[i + 1] + "'";
                return std::nullopt;
            }
            o.screenshotFrame = f;
            o.screenshotFile = args[i + 2];
            i += 2;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    return o;
}

// The result holds either an index or a file, and start() tells them apart by whether `file` is
// empty. A number is taken as a build index before files are considered, so a scene file named "3"
// has to be given as "./3".
std::optional<StartScene> chooseStartScene(const std::string& option, const std::map<int, std::string>& list,
                                           const std::filesystem::path& contentDir, std::string& error) {
    StartScene s;
    if (option.empty()) {
        // The map is ordered, so without a scene 0 the lowest index wins: a list of 2 and 5 starts
        // 2. Whether demo.json exists is not checked here; a missing one shows up when start()
        // loads it.
        if (list.count(0)) s.index = 0;
        else if (!list.empty()) s.index = list.begin()->first;
        else s.file = contentDir / "scenes" / "demo.json";
        return s;
    }
    int index = 0;
    if (toInt(option, index)) {
        if (!list.count(index)) {
            error = "no scene with build index " + option + " in content/build.json";
            return std::nullopt;
        }
        s.index = index;
        return s;
    }
    // A file: as given, else from the project's root (the folder above content/).
    std::filesystem::path f = option;
    // The working folder comes first, and the project's root is tried only for a relative path
    // that was not found there. If neither holds the file, `f` stays as given and the next test
    // reports it.
    if (!std::filesystem::is_regular_file(f) && f.is_relative() &&
        std::filesystem::is_regular_file(contentDir.parent_path() / f))
        f = contentDir.parent_path() / f;
    if (!std::filesystem::is_regular_file(f)) {
        error = "--scene wants a build index or a scene file; '" + option + "' is neither";
        return std::nullopt;
    }
    s.file = f;
    return s;
}

// On true the video subsystem stays initialised. SDL counts these calls, so the later one in
// start() is harmless, and SDL_Quit() in the destructor ends them all.
bool displayAvailable(std::string& why) {
#if defined(__linux__)
    // An empty variable counts as unset. When SDL_VIDEODRIVER names a driver, this test is skipped
    // and SDL decides whether that driver works.
    const char* x = SDL_getenv("DISPLAY");
    const char* wl = SDL_getenv("WAYLAND_DISPLAY");
    if (!SDL_getenv("SDL_VIDEODRIVER") && (!x || !*x) && (!wl || !*wl)) {
        why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = SDL_GetError();
        return false;
    }
    // SDL falls back on drivers that draw nowhere; only a player who asks for one gets it.
    const char* d = SDL_GetCurrentVideoDriver();
    const std::string name = d ? d : "";
    if (!SDL_getenv("SDL_VIDEODRIVER") && (name == "offscreen" || name == "dummy" || name == "evdev")) {
        // Undoes the initialisation above, so a false answer keeps no hold on the video subsystem.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        why = "no X11 or Wayland display to open a window on";
        return false;
    }
    return true;
}

// ---- the running game ----------------------------------------------------------

namespace {

// SDL's A, B, X and Y stand for positions here, because start() turns button labels off before
// pads are opened; A is therefore the south button. Buttons outside the list give nothing, and
// events() skips them.
std::optional<PadButton> padButton(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return PadButton::South;
        case SDL_CONTROLLER_BUTTON_B: return PadButton::East;
        case SDL_CONTROLLER_BUTTON_X: return PadButton::West;
        case SDL_CONTROLLER_BUTTON_Y: return PadButton::North;
        case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_GUIDE: return PadButton::Guide;
        case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
        default: return std::nullopt;
    }
}

}  // namespace

// The raw SDL pointers are owned here but have no destructors of their own: ~DesktopApp frees
// them, and also resets the smart pointers by hand, since as members they would otherwise outlive
// SDL_Quit().
struct DesktopApp::State {
    DesktopOptions options;
    std::unique_ptr<Host> host;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Painter> painter;
    std::unique_ptr<MixerAudio> audio;
    PoseHistory poses;
    PointerTranslator pointers;
    KeyControls keys;
    PadControls pads;
    std::map<SDL_JoystickID, SDL_GameController*> controllers;
    AdvertGate gate;
    bool remember = false;  // the window's settings are read at start and saved at the end
    WindowSettings windowed;  // the last windowed size
    bool vsync = false;
    bool focused = true, minimised = false, paused = false;
    bool done = false;
    int exitCode = 0;
    int frames = 0;
    // Counter reading at the start of the last frame. It is moved on while minimised, so time
    // spent away does not reach the game as one long step.
    Uint64 last = 0;
    // In hertz; paces frames only when the renderer does not wait for the display. The 60 stays
    // when SDL reports no rate.
    double refresh = 60;
    std::string rendererName;
    // frameMs runs from one frame's start to the next, workMs from a frame's start to just before
    // presenting.
    std::vector<float> frameMs, workMs;

    Runtime& rt() { return host->runtime(); }
    void log(const std::string& line) { host->log().write(line); }

    // In pixels, where windowSize() is in window units. On a high-density display a 1280x720
    // window may have a 2560x1440 output, so mouse positions need both sizes to be converted.
    Vec2 output() const {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        return {float(w), float(h)};
    }
    Vec2 windowSize() const {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        return {float(w), float(h)};
    }

    // Acts only when the combined state changes. A window that loses focus and is then minimised
    // pauses the runtime once, and it resumes only when both conditions are over.
    void updatePause() {
        const bool p = minimised || !focused;
        if (p == paused) return;
        paused = p;
        rt().applicationPause(p);
        if (audio) audio->suspend(p);
    }

    // Ends whatever is held when the window loses focus or is minimised, since the real release
    // may go to another window and leave a press stuck. Keys and pads release through `pointers`,
    // so they go before the translator drops what is left.
    void releaseEverything(std::vector<PointerEvent>& out) {
        auto k = keys.releaseAll(pointers);
        out.insert(out.end(), k.begin(), k.end());
        auto c = pads.releaseAll(pointers);
        out.insert(out.end(), c.begin(), c.end());
        auto p = pointers.releaseAll();
        out.insert(out.end(), p.begin(), p.end());
    }

    // Gathers the whole SDL queue into one list, in order, and sends it through the gate once at
    // the end. Both sizes are read before the loop, so a resize in the queue affects positions
    // only from the next call.
    void events() {
        std::vector<PointerEvent> pointerEvents;
        auto add = [&](std::optional<PointerEvent> e) {
            if (e) pointerEvents.push_back(*e);
        };
        const Vec2 out = output(), win = windowSize();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT: done = true; break;
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_FOCUS_LOST:
                            focused = false;
                            releaseEverything(pointerEvents);
                            break;
                        case SDL_WINDOWEVENT_FOCUS_GAINED: focused = true; break;
                        case SDL_WINDOWEVENT_MINIMIZED:
                            minimised = true;
                            releaseEverything(pointerEvents);
                            break;
                        case SDL_WINDOWEVENT_SIZE_CHANGED:
                            // A fullscreen or maximised size must not replace the remembered one,
                            // or the next run would open a plain window as large as the display.
                            if (!(SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED))) {
                                windowed.width = e.window.data1;
                                windowed.height = e.window.data2;
                            }
                            break;
                        case SDL_WINDOWEVENT_RESTORED:
                        case SDL_WINDOWEVENT_MAXIMIZED:
                        case SDL_WINDOWEVENT_SHOWN: minimised = false; break;
                        default: break;
                    }
                    updatePause();
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    // Mouse events that SDL makes up from touches are skipped: the finger events
                    // below already report those touches, and taking both would press twice.
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                        add(pointers.down(PointerSource::Mouse, 0, windowToScreen({float(e.button.x), float(e.button.y)}, win, out)));
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which != SDL_TOUCH_MOUSEID)
                        add(pointers.move(PointerSource::Mouse, 0, windowToScreen({float(e.motion.x), float(e.motion.y)}, win, out)));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                        add(pointers.up(PointerSource::Mouse, 0, windowToScreen({float(e.button.x), float(e.button.y)}, win, out)));
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: {
                    // Joins device and finger, so equal finger numbers on two touch devices stay
                    // apart: finger 3 gives 1048579 on device 1 and 2097155 on device 2. This
                    // holds while finger ids stay below 2^20.
                    const long long id = (static_cast<long long>(e.tfinger.touchId) << 20) ^ e.tfinger.fingerId;
                    // SDL gives finger positions as fractions from 0 to 1 of the window, so the
                    // output size alone is enough.
                    const Vec2 p = fingerToScreen(e.tfinger.x, e.tfinger.y, out);
                    if (e.type == SDL_FINGERDOWN) add(pointers.down(PointerSource::Finger, id, p));
                    else if (e.type == SDL_FINGERMOTION) add(pointers.move(PointerSource::Finger, id, p));
                    else add(pointers.up(PointerSource::Finger, id, p));
                    break;
                }
                case SDL_KEYDOWN: {
                    // A held key counts as one press; the system's repeats are dropped.
                    if (e.key.repeat) break;
                    const std::string name = SDL_GetKeyName(e.key.keysym.sym);
                    if (e.key.keysym.sym == SDLK_F11) {
                        // Comes before the advert test, so F11 works during an advert too, and its
                        // press is not passed on to the game.
                        const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                        break;
                    }
                    if (host->ads().covering()) {
                        // The back key closes the advert, as on a phone.
                        if (e.key.keysym.sym == SDLK_ESCAPE) host->ads().closeEarly();
                        break;
                    }
                    // A press goes two ways: by name into the runtime's key queue, and through
                    // KeyControls, which may answer with pointer events that join the others in
                    // this batch.
                    rt().inputState().queueKey(name, true);
                    auto k = keys.press(rt(), pointers, name, out);
                    pointerEvents.insert(pointerEvents.end(), k.begin(), k.end());
                    break;
                }
                case SDL_CONTROLLERDEVICEADDED:
                    if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                        // `which` is a device index when a pad is added but an instance id in the
                        // later events, so the map is keyed by the instance id.
                        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                        if (controllers.count(id)) {
                            // SDL counts the opens of a pad; this gives back the extra one and
                            // leaves the first in use.
                            SDL_GameControllerClose(c);  // already open
                        } else {
                            controllers[id] = c;
                            const char* name = SDL_GameControllerName(c);
                            log(std::string("Game controller connected: ") + (name ? name : "unnamed"));
                        }
                    }
                    break;
                case SDL_CONTROLLERDEVICEREMOVED:
                    if (auto it = controllers.find(e.cdevice.which); it != controllers.end()) {
                        // Releases what the pad still holds before it is forgotten, as no
                        // button-up will come from it any more.
                        auto k = pads.unplugged(pointers, it->first);
                        pointerEvents.insert(pointerEvents.end(), k.begin(), k.end());
                        SDL_GameControllerClose(it->second);
                        controllers.erase(it);
                        log("Game controller disconnected");
                    }
                    break;
                case SDL_CONTROLLERBUTTONDOWN:
                case SDL_CONTROLLERBUTTONUP:
                    // Unlike keys, pad presses are not held back here during an advert; the
                    // pointer events they produce meet the gate below.
                    if (auto b = padButton(e.cbutton.button)) {
                        auto k = e.type == SDL_CONTROLLERBUTTONDOWN ? pads.press(rt(), pointers, e.cbutton.which, *b, out)
                                                                    : pads.release(pointers, e.cbutton.which, *b);
                        pointerEvents.insert(pointerEvents.end(), k.begin(), k.end());
                    }
                    break;
                case SDL_KEYUP: {
                    const std::string name = SDL_GetKeyName(e.key.keysym.sym);
                    // Releases pass even while an advert covers the game, so a key that went down
                    // before the advert opened does not stay down.
                    rt().inputState().queueKey(name, false);
                    auto k = keys.release(pointers, name);
                    pointerEvents.insert(pointerEvents.end(), k.begin(), k.end());
                    break;
                }
                default: break;
            }
        }
        // The gate sees the whole batch with one reading of covering(). A hit on the close box is
        // acted on after the loop, so the rest of the batch is still judged as if the advert were
        // up.
        bool closeHit = false;
        for (const auto& pe : gate.filter(pointerEvents, host->ads().covering(), advertCloseBox(out), &closeHit))
            rt().inputState().queue(pe);
        if (closeHit) host->ads().closeEarly();
    }
};

// Only stores the options; no window, device or file is opened before start().
DesktopApp::DesktopApp(DesktopOptions options) : s_(std::make_unique<State>()) { s_->options = std::move(options); }

// Each step tests what it needs, so this also works when start() failed early or was not called.
// The runtime lets go of the mixer before either is destroyed, and the painter, which was given
// the renderer, goes before the renderer and the window.
DesktopApp::~DesktopApp() {
    if (s_->remember && s_->window) {
        // Saves the last windowed size together with the present fullscreen state, so a game
        // closed in fullscreen still remembers the size of its window.
        WindowSettings w = s_->windowed;
        w.fullscreen = SDL_GetWindowFlags(s_->window) & SDL_WINDOW_FULLSCREEN;
        std::string err;
        if (!saveWindowSettings(windowSettingsPath(), w, err) && s_->host) s_->log("window settings not saved: " + err);
    }
    for (auto& [id, c] : s_->controllers) SDL_GameControllerClose(c);
    if (s_->host) s_->rt().setAudioOut(nullptr);
    s_->host.reset();  // audio sources stop before the mixer closes
    s_->audio.reset();
    s_->painter.reset();
    if (s_->renderer) SDL_DestroyRenderer(s_->renderer);
    if (s_->window) SDL_DestroyWindow(s_->window);
    IMG_Quit();
    SDL_Quit();
}

// The host comes first because the later steps log through it and ask it for the content folder. A
// false return leaves what was already built for the destructor to free.
bool DesktopApp::start(std::string& error) {
    State& s = *s_;
    HostOptions ho;
    if (!s.options.language.empty()) {
        // Takes a locale or a language's own name: what languageFromLocale() does not know is
        // passed on exactly as typed.
        const std::string known = languageFromLocale(s.options.language);
        ho.language = known == "Unknown" ? s.options.language : known;
    }
    ho.network = !s.options.offline;
    try {
        s.host = std::make_unique<Host>(ho);
    } catch (const StoreInUse& e) {
        // The comma sets `error` first and then returns false; the failures below use the same
        // form.
        return error = e.what(), false;
    }

    // The first two stop SDL from turning touches into mouse events and back, so one action
    // arrives once. The scale quality is read when a texture is created, so it has to be set
    // before the painter makes any; "1" means linear filtering.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // Pad buttons by where they sit, so the south one jumps on every make of pad.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return error = SDL_GetError(), false;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        s.log(std::string("Game controllers unavailable: ") + SDL_GetError());
    IMG_Init(IMG_INIT_PNG);

    // A screenshot run is the same whatever the player last did with the window.
    const bool shot = s.options.screenshotFrame > 0;
    s.remember = !shot;
    WindowSettings w{s.options.width, s.options.height, s.options.fullscreen};
    if (s.remember) {
        const WindowSettings saved = loadWindowSettings(windowSettingsPath(), w, [&s](const std::string& l) { s.log(l); });
        // The command line beats the saved settings, and those beat the defaults, separately for
        // size and fullscreen. With --fullscreen alone and a saved 1600x900 window, the game opens
        // fullscreen and keeps 1600x900 as its windowed size.
        if (!s.options.windowGiven) {
            w.width = saved.width;
            w.height = saved.height;
        }
        if (!s.options.fullscreenGiven) w.fullscreen = saved.fullscreen;
    }
    s.windowed = w;

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (w.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    s.window = SDL_CreateWindow("Spring Hare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w.width, w.height, flags);
    if (!s.window) return error = std::string("no window: ") + SDL_GetError(), false;
    SDL_SetWindowMinimumSize(s.window, 320, 180);
    const std::filesystem::path icon = s.rt().contentDir() / "sprites" / "rabbit_idle_0.png";
    if (SDL_Surface* surface = IMG_Load(icon.c_str())) {
        SDL_SetWindowIcon(s.window, surface);
        SDL_FreeSurface(surface);
    } else {
        s.log("Window icon " + icon.string() + " not loaded: " + IMG_GetError());
    }
    // A screenshot run does not wait for the display. Without an accelerated renderer the software
    // one is tried, and only when both fail does the start fail.
    s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | (shot ? 0 : SDL_RENDERER_PRESENTVSYNC));
    if (!s.renderer) {
        s.log(std::string("Display: no accelerated renderer (") + SDL_GetError() + "); drawing in software");
        s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!s.renderer) return error = std::string("no renderer: ") + SDL_GetError(), false;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(s.renderer, &info);
    s.rendererName = info.name ? info.name : "?";
    // Reads what the renderer really got, not what was asked for; runFrame() paces itself when
    // this is false.
    s.vsync = info.flags & SDL_RENDERER_PRESENTVSYNC;
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(s.window), &mode) == 0 && mode.refresh_rate > 0)
        s.refresh = mode.refresh_rate;

    auto log = [&s](const std::string& line) { s.log(line); };
    s.painter = std::make_unique<Painter>(s.renderer, s.rt().contentDir(), log);
    s.audio = std::make_unique<MixerAudio>(log);
    // Sound is optional: if the mixer does not open, the runtime gets no audio output and the game
    // goes on.
    if (s.audio->open()) s.rt().setAudioOut(s.audio.get());

    // Set before the scene loads, so that loading already sees the real size.
    s.rt().setScreen(s.output());
    try {
        auto start = chooseStartScene(s.options.scene, readBuildList(s.rt().contentDir()), s.rt().contentDir(), error);
        if (!start) return false;
        if (start->file.empty()) s.rt().loadSceneNow(start->index);
        else s.rt().loadSceneFileNow(start->file);
    } catch (const LoadError& e) {
        error = e.what();
        return false;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    // Gives the pose history the loaded scene before the first step. The clock starts after
    // loading, so the load time is not part of the first frame.
    s.poses.capture(s.rt());
    s.last = SDL_GetPerformanceCounter();
    return true;
}

// The order matters: input is queued before the game advances, poses are captured after it, and
// drawing uses those poses. False means the run is over, and further calls keep returning false
// because `done` stays set.
bool DesktopApp::runFrame() {
    State& s = *s_;
    if (s.done) return false;
    const Uint64 begin = SDL_GetPerformanceCounter();
    const double freq = double(SDL_GetPerformanceFrequency());
    s.events();
    if (s.done) return false;
    const bool shot = s.options.screenshotFrame > 0;
    if (s.minimised && !shot) {
        // In the background, as on a phone, the game stands still.
        SDL_Delay(50);
        // Events are still polled about twenty times a second, so the window can be restored.
        // These rounds are not counted as frames and leave no trace in the statistics.
        s.last = SDL_GetPerformanceCounter();
        return true;
    }
    const double elapsed = double(begin - s.last) / freq;
    s.last = begin;
    // A stall of two seconds moves the game by only a quarter of one, while the statistics keep
    // the full time. Screenshot runs use fixed steps, so 120 frames are two seconds of play on any
    // machine.
    const float dt = shot ? 1.f / 60.f : float(std::clamp(elapsed, 0.0, 0.25));
    const Vec2 screen = s.output();
    s.rt().setScreen(screen);
    s.rt().frame(dt);
    s.poses.capture(s.rt());
    if (s.host->app().quitRequested()) {
        s.done = true;
        return false;
    }
    s.painter->draw(s.rt(), s.poses, s.host->ads(), screen, s.host->app().systemLanguage());
    ++s.frames;
    // Taken before presenting, because SDL does not promise the back buffer's contents afterwards.
    // A failed save still ends the run, with exit code 1.
    if (shot && s.frames >= s.options.screenshotFrame) {
        std::string err;
        if (!s.painter->screenshot(s.options.screenshotFile, err)) {
            std::cerr << "springhare: the screenshot " << s.options.screenshotFile << " was not saved: " << err
                      << "\n";
            s.exitCode = 1;
        }
        s.done = true;
        return false;
    }
    const Uint64 end = SDL_GetPerformanceCounter();  // the work, without the wait for the display
    SDL_RenderPresent(s.renderer);
    s.workMs.push_back(float(double(end - begin) / freq * 1000));
    // The first frame is left out, as its time is measured from the end of start() and not from a
    // frame before it.
    if (s.frames > 1) s.frameMs.push_back(float(elapsed * 1000));
    if (!s.vsync && !shot) {
        // At 60 Hz a frame has 16.7 ms; after 6 ms of work 10.7 remain, cut to a sleep of 10. Less
        // than one millisecond is not slept.
        const double budget = 1.0 / s.refresh - double(end - begin) / freq;
        if (budget > 0.001) SDL_Delay(Uint32(budget * 1000));
    }
    return true;
}

int DesktopApp::exitCode() const { return s_->exitCode; }

void DesktopApp::printStats(std::ostream& out) const {
    const State& s = *s_;
    // Takes its own copy of the values, so sorting leaves the recorded order alone.
    auto report = [&](const char* what, std::vector<float> v) {
        if (v.empty()) return;
        std::sort(v.begin(), v.end());
        // Picks the nearest rank without interpolating: for 100 values, 0.95 * 99 + 0.5 = 94.55
        // gives index 94, the 95th smallest.
        auto at = [&](double q) { return v[std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5))]; };
        // The 0.0 makes the sum a double; an integer 0 would cut off the fraction at each
        // addition.
        const double mean = std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
        out << what << " ms: mean " << mean << ", median " << at(0.5) << ", 95th " << at(0.95) << ", 99th "
            << at(0.99) << ", worst " << v.back() << "\n";
    };
    // The host is missing when start() failed to create it, and the step count is then given as 0.
    out << "frames " << s.frames << ", physics steps " << (s.host ? s.host->runtime().stepCount() : 0)
        << ", renderer " << s.rendererName << (s.vsync ? " (vsync)" : "") << "\n";
    report("frame time", s.frameMs);
    report("work per frame", s.workMs);
}

}  // namespace sh::engine::desktop
