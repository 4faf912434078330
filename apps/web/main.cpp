// springhare (phone build): the game in a browser. The page's script
// (web/page.js) calls these functions; it runs each frame from
// requestAnimationFrame.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/web/web_app.h"

namespace {
std::unique_ptr<sh::engine::web::WebApp> game;
std::string lastError;
}  // namespace

extern "C" {

/// Once, when the content pack is in place. 0 when the first scene could not
/// be loaded; sh_web_error() then says why.
EMSCRIPTEN_KEEPALIVE int sh_web_start(int scene) {
    sh::engine::web::WebOptions o;
    o.startScene = scene;
    game = std::make_unique<sh::engine::web::WebApp>(o);
    if (!game->start(lastError)) {
        std::fprintf(stderr, "springhare: %s\n", lastError.c_str());
        game.reset();
        return 0;
    }
    return 1;
}

EMSCRIPTEN_KEEPALIVE const char* sh_web_error() { return lastError.c_str(); }

/// Every animation frame: the seconds since the last one and the canvas size
/// in device pixels.
EMSCRIPTEN_KEEPALIVE void sh_web_frame(double seconds, float width, float height) {
    if (game) game->frame(seconds, {width, height});
}

/// kind 0 down, 1 move, 2 up, 3 cancelled; x, y in canvas pixels from the top left.
EMSCRIPTEN_KEEPALIVE void sh_web_pointer(int kind, int id, int finger, float x, float y) {
    if (game) game->pointer(kind, id, finger != 0, {x, y});
}

EMSCRIPTEN_KEEPALIVE void sh_web_key(const char* name, int down) {
    if (game) game->key(name, down != 0);
}

EMSCRIPTEN_KEEPALIVE void sh_web_pause(int on) {
    if (game) game->pause(on != 0);
}

EMSCRIPTEN_KEEPALIVE void sh_web_online(int on) {
    if (game) game->online(on != 0);
}
}

int main() { return 0; }

#ifdef SH_WEB_TEST_HOOK
#include "test_hook.h"

extern "C" {
/// The browser tests' view of the game (see test_hook.h).
EMSCRIPTEN_KEEPALIVE const char* sh_web_probe(const char* query, float width, float height) {
    static std::string answer;
    answer = game ? sh::engine::web::probe(game->runtime(), query, {width, height}, game->advertCovering()) : "{}";
    return answer.c_str();
}
}
#endif
