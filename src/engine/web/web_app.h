#pragma once
// The phone build's game: the page's events, the game's frame and drawing.
// The page calls frame() from requestAnimationFrame, as the desktop calls its
// one-frame function from a loop.
#include <memory>
#include <string>

#include "platform/math.h"

namespace sh::engine {
class Runtime;
}

namespace sh::engine::web {

struct WebOptions {
    std::string contentDir = "/content";
    std::string storeKey = "springhare.preferences";
    int startScene = 0;
};

class WebApp {
public:
    explicit WebApp(WebOptions options);
    ~WebApp();
    WebApp(const WebApp&) = delete;
    WebApp& operator=(const WebApp&) = delete;

    /// Loads the first scene; false with `error` set when it cannot be loaded.
    bool start(std::string& error);
    /// One frame of `seconds` on a canvas of `canvas` pixels.
    void frame(double seconds, Vec2 canvas);

    /// Pointer events as the page has them: `id` is the browser's pointer id,
    /// the point in canvas pixels with the origin top left. kind: 0 down,
    /// 1 move, 2 up, 3 cancelled.
    void pointer(int kind, int id, bool finger, Vec2 canvasPx);
    /// A key by the name the desktop uses ("Space", "Escape", "E").
    void key(const std::string& name, bool down);
    /// The page was hidden (true) or shown again (false).
    void pause(bool on);
    void online(bool on);

    Runtime& runtime();
    /// A simulated advert covers the game.
    bool advertCovering() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace sh::engine::web
