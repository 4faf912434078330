/*
 * Builds a frame back to front: camera background, sprites, widgets, then the advert over
 * everything if one is covering. Pictures and laid-out texts become textures on first use and are
 * looked up by key afterwards. Sprites stay for the painter's lifetime, while texts are dropped
 * once they go unused. Colour is applied by tinting a texture just before it is copied, and plain
 * rectangles are one shared white texture stretched and tinted. Nothing here presents the frame;
 * that is left to the caller.
 */
#include "painter.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/animator.h"
#include "engine/runtime.h"
#include "engine/simulated_ads.h"
#include "engine/ui.h"

namespace sh::engine::desktop {

namespace {

// Colour parts outside 0 to 1 are clamped first, so 1.2 gives 255 and 0.5 gives 128.
Uint8 byte(float v) { return Uint8(std::lround(std::clamp(v, 0.f, 1.f) * 255)); }

// The tint stays on the texture until it is set again. Textures are shared, so each copy needs its
// own call first or it would show the previous user's colour.
void tint(SDL_Texture* t, const float c[4]) {
    SDL_SetTextureColorMod(t, byte(c[0]), byte(c[1]), byte(c[2]));
    SDL_SetTextureAlphaMod(t, byte(c[3]));
}

// Flips a rectangle measured from the bottom left into SDL's top left origin. On a screen 720
// high, y 20 with height 100 becomes 720 - 20 - 100 = 600.
SDL_FRect topLeft(const Rect& r, Vec2 screen) { return {r.x, screen.y - r.y - r.h, r.w, r.h}; }

}  // namespace

Painter::Painter(SDL_Renderer* renderer, std::filesystem::path contentDir, std::function<void(const std::string&)> log)
    : r_(renderer), content_(std::move(contentDir)), log_(log), fonts_(log) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, 0xFFFFFFFFu);
    white_ = SDL_CreateTextureFromSurface(r_, s);
    // The alpha set by tint() only shows with blending on.
    SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(s);
}

// The renderer is borrowed and must still exist here, because SDL destroys a renderer's textures
// along with it. Failed sprites are stored as null rather than as white_, so the white texture is
// destroyed just once.
Painter::~Painter() {
    for (auto& [n, t] : sprites_)
        if (t) SDL_DestroyTexture(t);
    for (auto& [k, t] : texts_)
        if (t.texture) SDL_DestroyTexture(t.texture);
    if (white_) SDL_DestroyTexture(white_);
}

SDL_Texture* Painter::sprite(const std::string& name) {
    // The entry is made before loading, so a missing picture costs one file access and one log
    // line, not one per frame.
    auto [it, fresh] = sprites_.try_emplace(name, nullptr);
    if (fresh) {
        const auto file = content_ / "sprites" / (name + ".png");
        if (SDL_Surface* s = IMG_Load(file.string().c_str())) {
            it->second = SDL_CreateTextureFromSurface(r_, s);
            SDL_SetTextureBlendMode(it->second, SDL_BLENDMODE_BLEND);
            SDL_FreeSurface(s);
        } else {
            log_("Sprite '" + name + "' cannot be read (" + IMG_GetError() + "); drawn as a rectangle");
        }
    }
    return it->second ? it->second : white_;
}

void Painter::fill(const SDL_FRect& r, const float c[4], float angle) {
    tint(white_, c);
    // With no pivot given, SDL turns the rectangle clockwise about its centre.
    SDL_RenderCopyExF(r_, white_, nullptr, &r, angle, nullptr, SDL_FLIP_NONE);
}

void Painter::draw(Runtime& rt, const PoseHistory& poses, const SimulatedAds& ads, Vec2 screen,
                   const std::string& language) {
    ++frame_;
    drawWorld(rt, poses, screen);
    drawUi(rt, screen, hanFace(language));
    if (ads.covering()) drawAdvert(ads, screen);
    // Texts not drawn for a while go.
    for (auto it = texts_.begin(); it != texts_.end();) {
        // A text last drawn in frame 10 is freed in frame 131, when the gap first exceeds 120.
        if (frame_ - it->second.lastUsed > 120) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

void Painter::drawWorld(Runtime& rt, const PoseHistory& poses, Vec2 screen) {
    ObjectImpl* cam = sceneCamera(rt);
    const float dark[4] = {0.1f, 0.1f, 0.12f, 1};
    const float* bg = cam ? cam->camera_->background : dark;
    SDL_SetRenderDrawColor(r_, byte(bg[0]), byte(bg[1]), byte(bg[2]), 255);
    SDL_RenderClear(r_);
    // Without a camera the screen is still cleared, and the UI is drawn afterwards as usual.
    if (!cam) return;
    for (const VisibleSprite& v : visibleSprites(rt, *cam, poses, screen)) {
        const Quad& q = v.quad;
        // SDL wants the corner before rotation: a centre at x 100 with width 40 starts at 80.
        const SDL_FRect dst{q.centre.x - q.size.x / 2, q.centre.y - q.size.y / 2, q.size.x, q.size.y};
        SDL_Texture* tex = v.name.empty() ? white_ : sprite(v.name);
        tint(tex, v.sprite->color);
        const int flip = (q.flipX ? SDL_FLIP_HORIZONTAL : 0) | (q.flipY ? SDL_FLIP_VERTICAL : 0);
        SDL_RenderCopyExF(r_, tex, nullptr, &dst, q.angle, nullptr, SDL_RendererFlip(flip));
    }
}

void Painter::drawUi(Runtime& rt, Vec2 screen, Face han) {
    for (ObjectImpl* o : widgetsInDrawOrder(rt)) {
        if (o->destroyed || !o->activeInHierarchy()) continue;
        const WidgetPart& w = *o->widget_;
        const Rect rect = widgetRect(*o, screen);
        if (rect.w <= 0 || rect.h <= 0) continue;
        const SDL_FRect box = topLeft(rect, screen);
        if (w.image) {
            // Works on a copy, so fading does not change the widget's own colour.
            float c[4] = {w.image->color[0], w.image->color[1], w.image->color[2], w.image->color[3]};
            if (w.button && !w.button->interactable_) {
                // A control that cannot be pressed looks faded, as players expect.
                for (int i = 0; i < 3; ++i) c[i] *= 0.78f;
                c[3] *= 0.5f;
            }
            SDL_Texture* tex = w.image->sprite_.empty() ? white_ : sprite(w.image->sprite_);
            tint(tex, c);
            SDL_RenderCopyF(r_, tex, nullptr, &box);
        }
        if (w.text && !w.text->text_.empty()) {
            ObjectImpl* canvas = canvasOf(*o);
            // Font sizes are in canvas units: size 24 at a canvas scale of 1.5 is drawn at 36
            // pixels.
            const float k = canvas ? canvasScale(canvas->widget_->canvas, screen) : 1.f;
            drawText(w.text->text_, box, w.text->fontSize * k, w.text->color, w.text->align, han);
        }
    }
}

void Painter::drawText(const std::string& text, const SDL_FRect& box, float px, const float colour[4],
                       const std::string& align, Face han) {
    const int bw = int(std::lround(box.w)), bh = int(std::lround(box.h)), ipx = int(std::lround(px));
    if (bw <= 0 || bh <= 0 || ipx <= 0) return;
    std::ostringstream key;
    // The key holds all that shapes the picture, in whole pixels, so tiny size changes reuse the
    // same texture. Colour is left out because it is tinted in at drawing time, which lets a text
    // change colour without a new layout.
    key << bw << 'x' << bh << '@' << ipx << '/' << align << '/' << int(han) << '/' << text;
    auto [it, fresh] = texts_.try_emplace(key.str());
    if (fresh) {
        // Text may shrink to 30% of its size but not below 6 pixels: 40 can go down to 12, while
        // 10 stops at 6.
        const TextBlock block = layoutText(text, {float(bw), float(bh)}, float(ipx), std::max(6.f, px * 0.3f),
                                           fonts_, han);
        if (SDL_Surface* s = fonts_.render(block, {float(bw), float(bh)}, parseAlignment(align))) {
            it->second.texture = SDL_CreateTextureFromSurface(r_, s);
            SDL_SetTextureBlendMode(it->second.texture, SDL_BLENDMODE_BLEND);
            SDL_FreeSurface(s);
        }
    }
    // Marked even when there is no texture, so a text that failed to render is not evicted and
    // retried while it is still being asked for.
    it->second.lastUsed = frame_;
    if (!it->second.texture) return;
    tint(it->second.texture, colour);
    // Whole-pixel corners and the texture's own size keep the letters sharp, as nothing is
    // resampled.
    const SDL_FRect dst{std::round(box.x), std::round(box.y), float(bw), float(bh)};
    SDL_RenderCopyF(r_, it->second.texture, nullptr, &dst);
}

void Painter::drawAdvert(const SimulatedAds& ads, Vec2 screen) {
    const float shade[4] = {0.07f, 0.08f, 0.13f, 1};
    fill({0, 0, screen.x, screen.y}, shade);
    const float band[4] = {0.98f, 0.76f, 0.18f, 1};
    // Lettering follows the shorter side, so it suits both portrait and landscape. At 1280 by 720
    // the title is 720 * 0.13, about 94 pixels.
    const float u = std::min(screen.x, screen.y);
    fill({0, screen.y * 0.30f, screen.x, screen.y * 0.22f}, band);
    const float ink[4] = {0.07f, 0.08f, 0.13f, 1};
    const float light[4] = {1, 1, 1, 1};
    const float soft[4] = {0.75f, 0.78f, 0.85f, 1};
    drawText("TEST ADVERT", {0, screen.y * 0.30f, screen.x, screen.y * 0.22f}, u * 0.13f, ink, "center",
             Face::Latin);
    const bool rewarded = ads.coveringRewarded();
    drawText(rewarded ? "Rewarded video (simulated)" : "Interstitial (simulated)",
             {0, screen.y * 0.56f, screen.x, u * 0.08f}, u * 0.055f, light, "center", Face::Latin);
    // Rounds up, so 4.2 seconds left reads 5 and 0 appears only when no time remains.
    const int secs = int(std::ceil(ads.remaining()));
    drawText("Ends in " + std::to_string(secs) + " s", {0, screen.y * 0.56f + u * 0.09f, screen.x, u * 0.07f},
             u * 0.045f, soft, "center", Face::Latin);
    if (rewarded)
        drawText("Closing it now earns no reward", {0, screen.y * 0.56f + u * 0.17f, screen.x, u * 0.06f},
                 u * 0.035f, soft, "center", Face::Latin);
    // The close control: a light square with a cross.
    const SDL_FRect c = topLeft(advertCloseBox(screen), screen);
    const float face[4] = {0.92f, 0.93f, 0.96f, 1};
    fill(c, face);
    // One centred bar is drawn twice, turned 45 degrees each way. A control 50 wide gives a bar 35
    // long and 6 thick.
    const float bar = c.w * 0.12f, len = c.w * 0.7f;
    const SDL_FRect cross{c.x + (c.w - len) / 2, c.y + (c.h - bar) / 2, len, bar};
    fill(cross, ink, 45);
    fill(cross, ink, -45);
    // The label's box is twice the control's width and starts half a width to its left, so both
    // share a centre.
    drawText("Close", {c.x - c.w * 0.5f, c.y + c.h + 4, c.w * 2, c.h * 0.4f}, c.h * 0.28f, light, "center",
             Face::Latin);
}

// Reads back the renderer's current pixels, so call it after draw() and before presenting, when
// SDL no longer guarantees the contents. On failure it returns false with SDL's message in
// `error`.
bool Painter::screenshot(const std::filesystem::path& file, std::string& error) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r_, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return error = SDL_GetError(), false;
    bool ok = SDL_RenderReadPixels(r_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
    if (ok) {
        // The window has no alpha of its own: the picture is opaque.
        for (int y = 0; y < h; ++y) {
            // The pitch counts bytes and may include padding, so the row is found through a byte
            // pointer before the cast to pixels.
            auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < w; ++x) row[x] |= 0xFF000000u;
        }
        std::error_code ec;
        // A folder that cannot be made is not reported here; the save below then fails and sets
        // the result.
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
        ok = IMG_SavePNG(s, file.string().c_str()) == 0;
    }
    if (!ok) error = SDL_GetError();
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace sh::engine::desktop
