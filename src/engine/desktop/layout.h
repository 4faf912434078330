#pragma once
// Where things go on the screen: the camera's view of the world, sprite
// quads, the drawing order, smoothing between physics steps, and text
// layout (script runs, direction, wrapping, alignment, shrinking to fit).
// Plain maths, no SDL.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/objects.h"
#include "engine/ui.h"

namespace sh::engine {
class Runtime;
}

namespace sh::engine::desktop {

// ---- the world ---------------------------------------------------------------

/// An orthographic camera's view: `halfHeight` world units above and below
/// `centre` fill the screen's height.
struct View {
    Vec2 centre;
    float halfHeight = 5;
    Vec2 screen{1280, 720};
    float pixelsPerUnit() const { return halfHeight > 0 ? screen.y / (2 * halfHeight) : 1.f; }
    /// World point to screen pixels, origin top left (as drawing wants).
    Vec2 toScreen(Vec2 world) const;
};

/// The camera the scene is seen through: the active one tagged "MainCamera",
/// else the first active camera; nothing without one.
ObjectImpl* sceneCamera(Runtime& rt);

/// A sprite's rectangle on the screen: centre and size in pixels (origin top
/// left), clockwise angle in degrees, and mirroring from negative scales.
struct Quad {
    Vec2 centre, size;
    float angle = 0;
    bool flipX = false, flipY = false;
};
Quad spriteQuad(const View& view, const Placement& world, Vec2 size);

/// Active sprite renderers back to front: by order, then farther (larger z)
/// first, then scene order.
std::vector<ObjectImpl*> spritesInDrawOrder(Runtime& rt);

/// Keeps every object's placement at the last two frames that ran physics
/// steps, and draws between them by the leftover step fraction, so motion is
/// smooth at any refresh rate with a 50 Hz step. The whole scene is drawn one
/// step late, the camera with it, so followed bodies do not shake.
class PoseHistory {
public:
    /// After each frame.
    void capture(Runtime& rt);
    /// Where to draw an object this frame.
    Placement pose(ObjectImpl& o, float stepFraction) const;
    /// Off: draw the current placements (the game is paused, or a scene began).
    bool interpolating() const { return interpolating_; }
    void clear();

private:
    std::unordered_map<int, Placement> previous_, current_;
    long long steps_ = -1;
    std::size_t scenes_ = 0;
    bool interpolating_ = false;
};

/// Moves further than this per step (world units) are teleports, not motion.
inline constexpr float kTeleportDistance = 3.0f;
Placement blend(const Placement& a, const Placement& b, float t);

/// A sprite as this frame shows it: its picture (empty for a plain coloured
/// quad), its quad on the screen and its renderer (for the colour).
struct VisibleSprite {
    std::string name;
    Quad quad;
    const SpriteRenderer* sprite;
};
/// The scene's sprites back to front, seen through `camera` between the last
/// two physics steps, without those too small or wholly off the screen.
std::vector<VisibleSprite> visibleSprites(Runtime& rt, ObjectImpl& camera, const PoseHistory& poses, Vec2 screen);

// ---- text --------------------------------------------------------------------

enum class Script { Common, Latin, Greek, Cyrillic, Arabic, Hebrew, Thai, Han, Kana, Hangul, Mark };
Script scriptOf(char32_t c);
bool isRightToLeft(Script s);

/// The font a run is set in.
enum class Face { Latin, Arabic, Hebrew, Thai, Japanese, ChineseSimplified, ChineseTraditional, Korean };
const char* faceName(Face f);
/// ISO 15924 tag for shaping.
const char* scriptTag(Script s);

std::u32string decodeUtf8(std::string_view s);
std::string encodeUtf8(std::u32string_view s);

/// Which CJK font serves Han characters for the game's language.
Face hanFace(std::string_view language);

/// A stretch of text in one font and one direction.
struct Run {
    std::u32string text;
    Face face = Face::Latin;
    Script script = Script::Latin;
    bool rtl = false;
};

/// Splits a line into runs by font; neutral characters (spaces, digits,
/// punctuation) join the run before them, or the one after at the start.
/// `covers` tells whether a face has a glyph; a neutral its run's face lacks
/// goes to the Latin face.
std::vector<Run> splitRuns(std::u32string_view line, Face han,
                           const std::function<bool(Face, char32_t)>& covers = {});
/// A paragraph reads right to left when its first strong letter does.
bool paragraphRtl(std::u32string_view text);
/// Runs in the order they are drawn, left to right.
std::vector<Run> visualOrder(std::vector<Run> runs, bool rtlParagraph);

/// What the layout needs to know of the fonts.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    virtual float width(const Run& run, float px) = 0;
    virtual float lineHeight(float px) = 0;
    virtual bool covers(Face, char32_t) { return true; }
};

struct TextLine {
    std::vector<Run> runs;  // visual order
    float width = 0;
};

struct TextBlock {
    float px = 0;  // the font size used
    float lineHeight = 0;
    std::vector<TextLine> lines;
    bool fits = true;  // false: overflows even at the smallest size
    float height() const { return lineHeight * float(lines.size()); }
};

/// Lays out text in a box of `box` pixels at `px`, wrapping at spaces (and
/// between CJK characters); when it does not fit, smaller sizes are tried
/// down to `minPx`, and only then are words broken.
TextBlock layoutText(std::string_view utf8, Vec2 box, float px, float minPx, TextMeasure& m, Face han);

/// Horizontal and vertical placement from an alignment name ("left",
/// "center", "right", optionally with "upper"/"top" or "lower"/"bottom").
struct Alignment {
    float h = 0.5f;  // 0 left, 0.5 centre, 1 right
    float v = 0.5f;  // 0 top, 0.5 middle, 1 bottom
};
Alignment parseAlignment(std::string_view align);
/// Offset of a line's left edge, and the block's top, inside the box.
float lineX(const Alignment& a, float boxWidth, float lineWidth);
float blockY(const Alignment& a, float boxHeight, float blockHeight);

// ---- the advert --------------------------------------------------------------

/// The advert overlay's close control, in screen pixels (origin bottom left):
/// a square in the top right corner that grows with the screen.
Rect advertCloseBox(Vec2 screen);

}  // namespace sh::engine::desktop
