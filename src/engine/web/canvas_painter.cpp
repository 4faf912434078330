/*
 * Paints one frame on the browser's canvas: the world, the widgets over it, and a covering advert
 * over both. Widget rectangles have their origin bottom left and the canvas has its origin top
 * left, so heights are flipped here before drawing. Text goes through a cache of layouts that ages
 * by one frame at the end of each draw.
 */
#include "canvas_painter.h"

#include <cmath>

#include "browser.h"
#include "engine/animator.h"
#include "engine/runtime.h"
#include "engine/simulated_ads.h"
#include "engine/ui.h"

namespace sh::engine::web {

using namespace desktop;

// Takes the top left corner, while sh_js_rect wants the centre, so an angle turns the rectangle
// about its middle.
void CanvasPainter::fill(float x, float y, float w, float h, const float c[4], float angle) {
    sh_js_rect(x + w / 2, y + h / 2, w, h, angle, c[0], c[1], c[2], c[3]);
}

void CanvasPainter::sceneBegan(Runtime& rt) {
    // Settles before asking, so that the new scene's pictures are requested after the old ones may
    // have been dropped. The loop does not check whether an object is active, so a hidden one has
    // its picture requested before it first appears.
    sh_js_sprites_settle();
    for (ObjectImpl* o : rt.objects()) {
        if (o->sprite_ && !o->sprite_->sprite.empty()) sh_js_want_sprite(o->sprite_->sprite.c_str());
        if (o->widget_ && o->widget_->image && !o->widget_->image->sprite_.empty())
            sh_js_want_sprite(o->widget_->image->sprite_.c_str());
    }
}

void CanvasPainter::draw(Runtime& rt, const PoseHistory& poses, const SimulatedAds& ads, Vec2 screen,
                         const std::string& language) {
    drawWorld(rt, poses, screen);
    drawUi(rt, screen, hanFace(language));
    if (ads.covering()) drawAdvert(ads, screen);
    // Comes after the advert, whose texts use the same cache. A second call in one frame would age
    // the layouts twice as fast.
    text_.endFrame();
}

void CanvasPainter::drawWorld(Runtime& rt, const PoseHistory& poses, Vec2 screen) {
    ObjectImpl* cam = sceneCamera(rt);
    const float dark[4] = {0.1f, 0.1f, 0.12f, 1};
    const float* bg = cam ? cam->camera_->background : dark;
    sh_js_clear(bg[0], bg[1], bg[2]);
    // Without a camera the screen is just the dark colour, though draw still paints the widgets.
    if (!cam) return;
    // A sprite without a picture name is drawn as a plain rectangle in its colour.
    for (const VisibleSprite& v : visibleSprites(rt, *cam, poses, screen)) {
        const Quad& q = v.quad;
        const float* c = v.sprite->color;
        if (v.name.empty())
            sh_js_rect(q.centre.x, q.centre.y, q.size.x, q.size.y, q.angle, c[0], c[1], c[2], c[3]);
        else
            sh_js_sprite(v.name.c_str(), q.centre.x, q.centre.y, q.size.x, q.size.y, q.angle, q.flipX, q.flipY,
                         c[0], c[1], c[2], c[3]);
    }
}

void CanvasPainter::drawUi(Runtime& rt, Vec2 screen, Face han) {
    for (ObjectImpl* o : widgetsInDrawOrder(rt)) {
        if (o->destroyed || !o->activeInHierarchy()) continue;
        const WidgetPart& w = *o->widget_;
        const Rect rect = widgetRect(*o, screen);
        // Stretched widgets can end up with a negative size on a small screen; they are skipped.
        if (rect.w <= 0 || rect.h <= 0) continue;
        // The distance from the top of the screen: with a height of 1080, a widget at y 100 that
        // is 50 high starts at 930.
        const float top = screen.y - rect.y - rect.h;
        if (w.image) {
            // A copy, so fading a disabled button does not alter the widget's own colour.
            float c[4] = {w.image->color[0], w.image->color[1], w.image->color[2], w.image->color[3]};
            if (w.button && !w.button->interactable_) {
                // A control that cannot be pressed looks faded, as on the desktop.
                for (int i = 0; i < 3; ++i) c[i] *= 0.78f;
                c[3] *= 0.5f;
            }
            if (w.image->sprite_.empty())
                fill(rect.x, top, rect.w, rect.h, c);
            else
                sh_js_sprite(w.image->sprite_.c_str(), rect.x + rect.w / 2, top + rect.h / 2, rect.w, rect.h, 0, 0,
                             0, c[0], c[1], c[2], c[3]);
        }
        // Drawn after the image, so a widget that has both shows its text on top.
        if (w.text && !w.text->text_.empty()) {
            ObjectImpl* canvas = canvasOf(*o);
            // Font sizes are in canvas units and need the same scale that widgetRect applies to
            // sizes.
            const float k = canvas ? canvasScale(canvas->widget_->canvas, screen) : 1.f;
            text_.draw(w.text->text_, rect.x, top, rect.w, rect.h, w.text->fontSize * k, w.text->color,
                       w.text->align, han);
        }
    }
}

void CanvasPainter::drawAdvert(const SimulatedAds& ads, Vec2 screen) {
    const float ink[4] = {0.07f, 0.08f, 0.13f, 1};
    fill(0, 0, screen.x, screen.y, ink);
    const float band[4] = {0.98f, 0.76f, 0.18f, 1};
    // Text sizes follow the shorter side, so they suit portrait and landscape alike. On 1080x1920
    // the title is about 140 px high, in a band that starts at 576 and is about 422 high.
    const float u = std::min(screen.x, screen.y);
    fill(0, screen.y * 0.30f, screen.x, screen.y * 0.22f, band);
    const float light[4] = {1, 1, 1, 1};
    const float soft[4] = {0.75f, 0.78f, 0.85f, 1};
    text_.draw("TEST ADVERT", 0, screen.y * 0.30f, screen.x, screen.y * 0.22f, u * 0.13f, ink, "center",
               Face::Latin);
    const bool rewarded = ads.coveringRewarded();
    text_.draw(rewarded ? "Rewarded video (simulated)" : "Interstitial (simulated)", 0, screen.y * 0.56f, screen.x,
               u * 0.08f, u * 0.055f, light, "center", Face::Latin);
    // Rounded up, so the last 0.2 s still reads 1 and not 0.
    const int secs = int(std::ceil(ads.remaining()));
    text_.draw("Ends in " + std::to_string(secs) + " s", 0, screen.y * 0.56f + u * 0.09f, screen.x, u * 0.07f,
               u * 0.045f, soft, "center", Face::Latin);
    if (rewarded)
        text_.draw("Closing it now earns no reward", 0, screen.y * 0.56f + u * 0.17f, screen.x, u * 0.06f,
                   u * 0.035f, soft, "center", Face::Latin);
    // The close control: a light square with a cross, where a finger closes it.
    const Rect r = advertCloseBox(screen);
    // The box is flipped from bottom left to top left, as the widgets are.
    const float cx = r.x, cy = screen.y - r.y - r.h, side = r.w;
    const float face[4] = {0.92f, 0.93f, 0.96f, 1};
    fill(cx, cy, side, side, face);
    // Both bars share the square's centre and turn 45 degrees either way to form the cross. With a
    // side of 50 they are 35 by 6, placed 7.5 across and 22 down before turning.
    const float bar = side * 0.12f, len = side * 0.7f;
    fill(cx + (side - len) / 2, cy + (side - bar) / 2, len, bar, ink, 45);
    fill(cx + (side - len) / 2, cy + (side - bar) / 2, len, bar, ink, -45);
    // The label's box is twice as wide as the square and starts half a side to its left, which
    // centres the word beneath it.
    text_.draw("Close", cx - side * 0.5f, cy + side + 4, side * 2, side * 0.4f, side * 0.28f, light, "center",
               Face::Latin);
}

}  // namespace sh::engine::web
