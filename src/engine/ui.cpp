/*
 * Places widgets on the screen and turns pointer events into calls on their bindings. Rectangles
 * are worked out afresh on each request, from the widget up through its parents, in pixels with
 * the origin bottom left. Hit testing walks the drawing order backwards, so what is drawn last is
 * asked first. dispatchPointers keeps the pressed widget of each pointer in the runtime, which
 * lets a press in one frame meet its release in a later one.
 */
#include "ui.h"

#include <algorithm>
#include <cmath>

#include "runtime.h"

namespace sh::engine {

// Blends the two ratios as logarithms, so at match 0.5 half the width and twice the height cancel
// out to 1. A 1920x1080 reference on a 960x1080 screen gives logs of -1 and 0, and match 0.5 gives
// a scale of about 0.71. Both sizes must be positive.
float canvasScale(const CanvasDef& c, Vec2 screen) {
    const double lw = std::log2(screen.x / c.reference.x), lh = std::log2(screen.y / c.reference.y);
    return float(std::exp2(lw + (lh - lw) * c.match));
}

ObjectImpl* canvasOf(ObjectImpl& o) {
    for (ObjectImpl* p = &o; p; p = p->parent_)
        if (p->widget_ && p->widget_->isCanvas) return p;
    return nullptr;
}

Rect widgetRect(ObjectImpl& o, Vec2 screen) {
    // Ends the recursion. A parent without a widget also counts as the whole screen, so its
    // children are anchored to the screen.
    if (!o.widget_ || o.widget_->isCanvas || !o.parent_) return {0, 0, screen.x, screen.y};
    ObjectImpl* canvas = canvasOf(o);
    const float k = canvas ? canvasScale(canvas->widget_->canvas, screen) : 1.f;
    const Rect p = widgetRect(*o.parent_, screen);
    const RectDef& r = o.widget_->rect;
    const float ax0 = p.x + p.w * r.anchorMin.x, ay0 = p.y + p.h * r.anchorMin.y;
    const float ax1 = p.x + p.w * r.anchorMax.x, ay1 = p.y + p.h * r.anchorMax.y;
    // Size is added to the span between the anchors. In a parent 800 wide at x 0, anchors 0 and 1
    // with size -40 and scale 0.5 give 780; with pivot 0.5 and position 0 the left edge is 400 -
    // 390 = 10.
    const float w = (ax1 - ax0) + r.size.x * k, h = (ay1 - ay0) + r.size.y * k;
    const float px = ax0 + (ax1 - ax0) * r.pivot.x + r.position.x * k;
    const float py = ay0 + (ay1 - ay0) * r.pivot.y + r.position.y * k;
    return {px - w * r.pivot.x, py - h * r.pivot.y, w, h};
}

namespace {
// The active widgets of a tree, parents before children.
void collectWidgets(ObjectImpl* o, std::vector<ObjectImpl*>& out) {
    // An inactive object hides its whole subtree. Objects above the starting one are not looked at
    // here, so the caller checks the canvas with activeInHierarchy.
    if (!o->active_ || o->destroyed) return;
    if (o->widget_ && !o->widget_->isCanvas) out.push_back(o);
    for (auto* c : o->children_) collectWidgets(c, out);
}
}  // namespace

std::vector<ObjectImpl*> widgetsInDrawOrder(Runtime& rt) {
    std::vector<ObjectImpl*> canvases;
    for (auto* o : rt.objects())
        if (o->widget_ && o->widget_->isCanvas && o->activeInHierarchy() && canvasOf(*o) == o) canvases.push_back(o);
    // Stable, so canvases of equal order keep the order of the runtime's object list.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](ObjectImpl* a, ObjectImpl* b) { return a->widget_->canvas.order < b->widget_->canvas.order; });
    std::vector<ObjectImpl*> out;
    for (auto* c : canvases) collectWidgets(c, out);
    return out;
}

ObjectImpl* hitTest(Runtime& rt, Vec2 point) {
    auto widgets = widgetsInDrawOrder(rt);
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it) {
        ObjectImpl* o = *it;
        // With raycast off, the pointer passes through to whatever lies beneath.
        if (!o->widget_->raycast) continue;
        if (!o->widget_->button && !o->widget_->image && !o->widget_->text && o->widget_->pointerDown.empty() &&
            o->widget_->pointerUp.empty())
            continue;  // a bare layout rectangle takes no pointer
        if (widgetRect(*o, rt.config().screen).contains(point)) return o;
    }
    return nullptr;
}

namespace {

// The widget itself or the nearest parent that handles pointers.
ObjectImpl* handlerOf(ObjectImpl* o) {
    // A press on a label inside a button thus reaches the button. A null start, from a miss in
    // hitTest, gives null.
    for (; o; o = o->parent_) {
        if (!o->widget_) continue;
        if (o->widget_->button || !o->widget_->pointerDown.empty() || !o->widget_->pointerUp.empty()) return o;
    }
    return nullptr;
}

void run(Runtime& rt, const std::vector<Binding>& list) {
    const auto copy = list;  // a binding may change the widget
    for (const auto& b : copy)
        if (b.target) rt.call(*b.target, b.className, b.operation, b.arg);
}

}  // namespace

void dispatchPointers(Runtime& rt, const std::vector<PointerEvent>& events) {
    auto& pressed = rt.pressedWidgets();
    for (const auto& e : events) {
        if (e.kind == PointerEvent::Down) {
            ObjectImpl* h = handlerOf(hitTest(rt, e.position));
            // Stored even when null, so a press on nothing cannot become a click by being released
            // over a button.
            pressed[e.id] = h;
            if (h) run(rt, h->widget_->pointerDown);
        } else if (e.kind == PointerEvent::Up || e.kind == PointerEvent::Cancel) {
            auto it = pressed.find(e.id);
            if (it == pressed.end()) continue;
            // The widget that was pressed gets pointerUp wherever the release lands. The click
            // conditions are read after that binding has run, so switching interactable off there
            // cancels the click. interactable guards onClick alone, not pointerDown or pointerUp.
            ObjectImpl* h = it->second;
            pressed.erase(it);
            if (!h || h->destroyed) continue;
            // A held control lets go of a cancelled touch too, but only a real release clicks.
            run(rt, h->widget_->pointerUp);
            // A click: released over the widget that was pressed.
            if (e.kind == PointerEvent::Up && h->widget_->button && h->widget_->button->interactable_ && h->activeInHierarchy() &&
                handlerOf(hitTest(rt, e.position)) == h)
                run(rt, h->widget_->button->onClick);
        }
    }
}

}  // namespace sh::engine
