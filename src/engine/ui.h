#pragma once
// Screen-space UI: canvas scaling, widget rectangles, and pointer dispatch to
// widget bindings.
#include <vector>

#include "input.h"
#include "objects.h"

namespace sh::engine {

class Runtime;

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // pixels, origin bottom left
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 centre() const { return {x + w / 2, y + h / 2}; }
};

/// Canvas units to pixels: the reference resolution scaled to the screen,
/// between following its width (match 0) and its height (match 1).
float canvasScale(const CanvasDef& c, Vec2 screen);
/// The canvas an object's widget belongs to, or nullptr.
ObjectImpl* canvasOf(ObjectImpl& o);
/// A widget's rectangle on the screen.
Rect widgetRect(ObjectImpl& o, Vec2 screen);
/// The topmost active widget under a point that takes the pointer, or nullptr.
ObjectImpl* hitTest(Runtime& rt, Vec2 point);
/// Widgets in drawing order (back to front), active ones only.
std::vector<ObjectImpl*> widgetsInDrawOrder(Runtime& rt);
/// Runs the frame's pointer events through the widgets' bindings.
void dispatchPointers(Runtime& rt, const std::vector<PointerEvent>& events);

}  // namespace sh::engine
