#pragma once
// Draws a frame of the game on the page's canvas: the world through the
// scene's camera, the UI canvases on top, and the advert when one covers the
// game. The same order and rules as the desktop painter.
#include <string>

#include "browser_text.h"
#include "engine/desktop/layout.h"

namespace sh::engine {
class Runtime;
class SimulatedAds;
}  // namespace sh::engine

namespace sh::engine::web {

class CanvasPainter {
public:
    /// `language` picks the CJK font for Han characters.
    void draw(Runtime& rt, const desktop::PoseHistory& poses, const SimulatedAds& ads, Vec2 screen,
              const std::string& language);
    /// Asks the page for every sprite the scene can show, so they load while
    /// its first frames run; pictures of the scene before may go.
    void sceneBegan(Runtime& rt);

private:
    void drawWorld(Runtime& rt, const desktop::PoseHistory& poses, Vec2 screen);
    void drawUi(Runtime& rt, Vec2 screen, Face han);
    void drawAdvert(const SimulatedAds& ads, Vec2 screen);
    /// A rectangle given with its top left corner.
    void fill(float x, float y, float w, float h, const float c[4], float angle = 0);

    BrowserText text_;
};

}  // namespace sh::engine::web
