#pragma once
// Draws a frame of the game with an SDL renderer: the world through the
// scene's camera, the UI canvases on top, and the advert when one covers
// the game.
#include <SDL.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "fonts.h"
#include "layout.h"

namespace sh::engine {
class Runtime;
class SimulatedAds;
}  // namespace sh::engine

namespace sh::engine::desktop {

class Painter {
public:
    Painter(SDL_Renderer* renderer, std::filesystem::path contentDir, std::function<void(const std::string&)> log);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    /// `language` picks the CJK font for Han characters.
    void draw(Runtime& rt, const PoseHistory& poses, const SimulatedAds& ads, Vec2 screen,
              const std::string& language);
    /// The frame drawn last, to a PNG file.
    bool screenshot(const std::filesystem::path& file, std::string& error);

private:
    SDL_Texture* sprite(const std::string& name);
    void fill(const SDL_FRect& r, const float colour[4], float angle = 0);
    void drawWorld(Runtime& rt, const PoseHistory& poses, Vec2 screen);
    void drawUi(Runtime& rt, Vec2 screen, Face han);
    void drawAdvert(const SimulatedAds& ads, Vec2 screen);
    /// `box` in screen pixels, origin top left.
    void drawText(const std::string& text, const SDL_FRect& box, float px, const float colour[4],
                  const std::string& align, Face han);

    struct CachedText {
        SDL_Texture* texture = nullptr;
        int lastUsed = 0;
    };

    SDL_Renderer* r_;
    std::filesystem::path content_;
    std::function<void(const std::string&)> log_;
    FontBook fonts_;
    SDL_Texture* white_ = nullptr;
    std::map<std::string, SDL_Texture*> sprites_;
    std::map<std::string, CachedText> texts_;
    int frame_ = 0;
};

}  // namespace sh::engine::desktop
