#pragma once
// Fonts for every script of the game, found through fontconfig and drawn with
// SDL2_ttf (shaped by HarfBuzz).
#include <SDL.h>
#include <SDL_ttf.h>

#include <functional>
#include <map>
#include <string>

#include "layout.h"

namespace sh::engine::desktop {

class FontBook final : public TextMeasure {
public:
    /// `log` gets one line per face that has no proper font.
    explicit FontBook(std::function<void(const std::string&)> log);
    ~FontBook() override;
    FontBook(const FontBook&) = delete;
    FontBook& operator=(const FontBook&) = delete;

    float width(const Run& run, float px) override;
    float lineHeight(float px) override;
    bool covers(Face face, char32_t c) override;

    /// The text drawn white on transparent (tint it when drawing), `box`
    /// pixels large, or nullptr for an empty text.
    SDL_Surface* render(const TextBlock& block, Vec2 box, const Alignment& align);

    /// The font file chosen for a face ("" when none was found).
    const std::string& fileOf(Face face);

private:
    struct Source {
        std::string file;
        int index = 0;
        bool resolved = false;
    };
    const Source& source(Face face);
    TTF_Font* font(Face face, int px);
    void prepare(TTF_Font* f, const Run& run);

    std::function<void(const std::string&)> log_;
    std::map<Face, Source> sources_;
    std::map<std::pair<Face, int>, TTF_Font*> fonts_;
    std::map<std::pair<Face, char32_t>, bool> covered_;
};

}  // namespace sh::engine::desktop
