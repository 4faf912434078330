/*
 * Finds an installed font for each face through fontconfig, opens it with SDL_ttf, and measures
 * and draws laid-out text with it. Text is drawn white with its coverage in alpha. The search for
 * a face runs once, and open fonts are cached by face and pixel size. The book owns those fonts,
 * and font() may close them all when the cache is full, so a pointer from it must not be kept
 * across another call.
 */
#include "fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>

namespace sh::engine::desktop {

namespace {

// The family and language steer the search, `sample` is a character the font must have to be
// accepted, and `package` is only named in the log.
struct Wanted {
    const char* family;
    const char* lang;
    char32_t sample;
    const char* package;
};

// Both Chinese faces share a sample character, so only family and language tell them apart.
Wanted wanted(Face f) {
    switch (f) {
        case Face::Latin: return {"Noto Sans", "en", U'A', "fonts-noto-core"};
        case Face::Arabic: return {"Noto Sans Arabic", "ar", U'\u0627', "fonts-noto-core"};
        case Face::Hebrew: return {"Noto Sans Hebrew", "he", U'\u05D0', "fonts-noto-core"};
        case Face::Thai: return {"Noto Sans Thai", "th", U'\u0E01', "fonts-noto-core"};
        case Face::Japanese: return {"Noto Sans CJK JP", "ja", U'\u3042', "fonts-noto-cjk"};
        case Face::ChineseSimplified: return {"Noto Sans CJK SC", "zh-cn", U'\u4E2D', "fonts-noto-cjk"};
        case Face::ChineseTraditional: return {"Noto Sans CJK TC", "zh-tw", U'\u4E2D', "fonts-noto-cjk"};
        case Face::Korean: return {"Noto Sans CJK KR", "ko", U'\uD55C', "fonts-noto-cjk"};
    }
    return {"Noto Sans", "en", U'A', "fonts-noto-core"};
}

// Gives the property's first value, or "" when there is none. The text belongs to the pattern, so
// it is copied before source() destroys that.
std::string str(FcPattern* p, const char* what) {
    FcChar8* s = nullptr;
    return FcPatternGetString(p, what, 0, &s) == FcResultMatch && s ? reinterpret_cast<const char*>(s) : "";
}

bool hasChar(FcPattern* p, char32_t c) {
    FcCharSet* cs = nullptr;
    return FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) == FcResultMatch && cs && FcCharSetHasChar(cs, c);
}

// Copies every pixel's coverage onto `dst` (white, alpha the larger of both),
// so neighbouring glyphs never darken each other's edges.
void stamp(SDL_Surface* dst, SDL_Surface* src, int x0, int y0) {
    // Other pixel formats are converted into a temporary surface, which the last line frees; `s !=
    // src` tells the two cases apart.
    SDL_Surface* s = src->format->format == SDL_PIXELFORMAT_ARGB8888
                         ? src
                         : SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!s) return;
    SDL_LockSurface(s);
    SDL_LockSurface(dst);
    for (int y = 0; y < s->h; ++y) {
        const int dy = y0 + y;
        if (dy < 0 || dy >= dst->h) continue;
        // Rows are found by pitch in bytes, as a row may be longer than its pixels.
        const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + dy * dst->pitch);
        for (int x = 0; x < s->w; ++x) {
            const int dx = x0 + x;
            if (dx < 0 || dx >= dst->w) continue;
            const Uint32 a = from[x] >> 24, b = to[dx] >> 24;
            // With 120 already there, a coverage of 200 replaces it and one of 90 changes nothing.
            if (a > b) to[dx] = (a << 24) | 0x00FFFFFFu;
        }
    }
    SDL_UnlockSurface(dst);
    SDL_UnlockSurface(s);
    if (s != src) SDL_FreeSurface(s);
}

}  // namespace

FontBook::FontBook(std::function<void(const std::string&)> log) : log_(std::move(log)) {
    FcInit();
    if (!TTF_WasInit()) TTF_Init();
}

FontBook::~FontBook() {
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
}

const FontBook::Source& FontBook::source(Face face) {
    Source& s = sources_[face];
    if (s.resolved) return s;
    // Set before the search, so a face without a font is searched for and logged only once.
    s.resolved = true;
    const Wanted w = wanted(face);
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(w.family));
    FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>(w.lang));
    FcPatternAddInteger(pat, FC_WEIGHT, FC_WEIGHT_BOLD);
    // Fontconfig needs both substitutions on a pattern before it is matched.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult r;
    FcPattern* match = FcFontMatch(nullptr, pat, &r);
    std::string chosenFamily;
    auto take = [&](FcPattern* p) {
        s.file = str(p, FC_FILE);
        chosenFamily = str(p, FC_FAMILY);
        int index = 0;
        FcPatternGetInteger(p, FC_INDEX, 0, &index);
        s.index = index;
    };
    // The best match is only the closest font and may lack the script altogether, so it has to
    // show the sample character first.
    if (match && hasChar(match, w.sample)) take(match);
    if (match) FcPatternDestroy(match);
    if (s.file.empty()) {
        // The wanted family does not cover the script: any font that does.
        FcFontSet* set = FcFontSort(nullptr, pat, FcFalse, nullptr, &r);
        // The set is sorted by closeness, so the first font with the sample character is the best
        // one that covers the script.
        for (int i = 0; set && i < set->nfont; ++i) {
            FcPattern* cand = FcFontRenderPrepare(nullptr, pat, set->fonts[i]);
            if (cand && hasChar(cand, w.sample)) {
                take(cand);
                FcPatternDestroy(cand);
                break;
            }
            if (cand) FcPatternDestroy(cand);
        }
        if (set) FcFontSetDestroy(set);
    }
    FcPatternDestroy(pat);
    if (s.file.empty()) {
        if (face != Face::Latin) {
            log_(std::string("Fonts: no font for ") + faceName(face) + " text was found (install " + w.package +
                 "); it is drawn with the Latin font and may show empty boxes");
            // Goes one level deep at most, as Latin itself does not reach this branch. If Latin
            // has no font either, the file stays empty and font() returns null.
            const Source& latin = source(Face::Latin);
            s.file = latin.file;
            s.index = latin.index;
        } else {
            log_(std::string("Fonts: no font for Latin text was found (install ") + w.package +
                 "); texts are not drawn");
        }
    } else if (chosenFamily.rfind(w.family, 0) != 0) {
        // The test above compares only the start of the name, so "Noto Sans Arabic UI" passes as
        // "Noto Sans Arabic" and nothing is logged.
        log_(std::string("Fonts: ") + w.family + " for " + faceName(face) + " text is missing (install " +
             w.package + "); using " + chosenFamily);
    }
    return s;
}

const std::string& FontBook::fileOf(Face face) { return source(face).file; }

// Returns null when the face has no usable font. That result is cached as well, so a file that
// does not open is not retried for each text.
TTF_Font* FontBook::font(Face face, int px) {
    px = std::clamp(px, 1, 1000);
    auto key = std::make_pair(face, px);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    const Source& s = source(face);
    TTF_Font* f = nullptr;
    if (!s.file.empty()) {
        f = TTF_OpenFontIndex(s.file.c_str(), px, s.index);
        if (!f) {
            static bool told = false;
            if (!told) log_("Fonts: " + s.file + " does not open: " + TTF_GetError());
            told = true;
        }
    }
    // Empties the whole cache at once rather than tracking use. The font just opened is not in the
    // map yet, so it survives.
    if (fonts_.size() > 256) {
        for (auto& [k, old] : fonts_) TTF_CloseFont(old);
        fonts_.clear();
    }
    fonts_[key] = f;
    return f;
}

// Runs of different scripts share a cached font, and direction and script stay set on it, so this
// comes before each measuring and drawing.
void FontBook::prepare(TTF_Font* f, const Run& run) {
    TTF_SetFontDirection(f, run.rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    const char* tag = scriptTag(run.script);
    // Common text has no script of its own and takes that of its face, with "Hani" for the
    // Japanese, Chinese and Korean ones.
    if (run.script == Script::Common) {
        switch (run.face) {
            case Face::Arabic: tag = "Arab"; break;
            case Face::Hebrew: tag = "Hebr"; break;
            case Face::Thai: tag = "Thai"; break;
            case Face::Latin: tag = "Latn"; break;
            default: tag = "Hani"; break;
        }
    }
    TTF_SetFontScriptName(f, tag);
}

float FontBook::width(const Run& run, float px) {
    TTF_Font* f = font(run.face, int(std::lround(px)));
    if (!f || run.text.empty()) return 0;
    prepare(f, run);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(f, encodeUtf8(run.text).c_str(), &w, &h) != 0) return 0;
    return float(w);
}

float FontBook::lineHeight(float px) {
    TTF_Font* f = font(Face::Latin, int(std::lround(px)));
    // Without a Latin font the height is estimated: 20 px gives 27.2.
    return f ? float(TTF_FontHeight(f)) : px * 1.36f;
}

bool FontBook::covers(Face face, char32_t c) {
    auto key = std::make_pair(face, c);
    if (auto it = covered_.find(key); it != covered_.end()) return it->second;
    // Which characters a font has does not depend on its size, so one size answers for all.
    TTF_Font* f = font(face, 16);
    const bool yes = f && TTF_GlyphIsProvided32(f, Uint32(c));
    covered_[key] = yes;
    return yes;
}

// The caller owns the returned surface. Null means that there was nothing to draw or no surface
// could be made.
SDL_Surface* FontBook::render(const TextBlock& block, Vec2 box, const Alignment& align) {
    const int w = std::max(1, int(std::ceil(box.x))), h = std::max(1, int(std::ceil(box.y)));
    bool any = false;
    for (const auto& l : block.lines) any = any || !l.runs.empty();
    if (!any) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    // Transparent white, not black, so filtering at the edges of glyphs mixes in no dark colour.
    SDL_FillRect(out, nullptr, 0x00FFFFFFu);
    const int px = int(std::lround(block.px));
    TTF_Font* latin = font(Face::Latin, px);
    const int baseline = latin ? TTF_FontAscent(latin) : int(block.px);
    const float top = blockY(align, box.y, block.height());
    const SDL_Color white{255, 255, 255, 255};
    for (std::size_t i = 0; i < block.lines.size(); ++i) {
        const TextLine& line = block.lines[i];
        float x = lineX(align, box.x, line.width);
        const float y = top + float(i) * block.lineHeight;
        for (const auto& run : line.runs) {
            TTF_Font* f = font(run.face, px);
            if (!f) continue;
            prepare(f, run);
            const std::string text = encodeUtf8(run.text);
            int rw = 0, rh = 0;
            TTF_SizeUTF8(f, text.c_str(), &rw, &rh);
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, text.c_str(), white)) {
                // Fonts in a line share the Latin baseline: with a Latin ascent of 30 and one of
                // 34 here, the glyphs start 4 pixels higher.
                stamp(out, s, int(std::lround(x)), int(std::lround(y)) + baseline - TTF_FontAscent(f));
                SDL_FreeSurface(s);
            }
            // Moves on even when drawing the run failed, so later runs keep their places.
            x += float(rw);
        }
    }
    return out;
}

}  // namespace sh::engine::desktop
