/*
 * Works out where sprites and text go on the screen, without drawing them. For the world,
 * PoseHistory keeps snapshots of two captures, and visibleSprites blends them, projects the result
 * through a View and drops what lies outside; capture has to run before it for motion to be
 * smoothed. For text, layoutText decodes the string and tries smaller and smaller sizes, Fitter
 * chooses the line breaks, splitRuns cuts each line into runs of one face and direction, and
 * visualOrder arranges them from left to right. Glyph coverage and widths come from the caller's
 * TextMeasure, so breaks and faces depend on it.
 */
#include "layout.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/animator.h"
#include "engine/runtime.h"

namespace sh::engine::desktop {

// ---- the world ---------------------------------------------------------------

Vec2 View::toScreen(Vec2 w) const {
    // With 100 pixels per unit, the centre at 0,0 and an 800x600 screen, world point 1,2 lands at
    // 500,100: y is subtracted because it grows downwards here.
    const float k = pixelsPerUnit();
    return {(w.x - centre.x) * k + screen.x / 2, screen.y / 2 - (w.y - centre.y) * k};
}

ObjectImpl* sceneCamera(Runtime& rt) {
    ObjectImpl* first = nullptr;
    // The first active camera tagged MainCamera wins; failing that the first active camera, and
    // nullptr when there is none.
    for (auto* o : rt.objects()) {
        if (!o->camera_ || o->destroyed || !o->activeInHierarchy()) continue;
        if (o->tag_ == "MainCamera") return o;
        if (!first) first = o;
    }
    return first;
}

Quad spriteQuad(const View& view, const Placement& world, Vec2 size) {
    Quad q;
    const float k = view.pixelsPerUnit();
    q.centre = view.toScreen({world.position.x, world.position.y});
    // Sizes stay positive and mirroring moves to the flip flags: a width of 2 at scale -1.5 and 50
    // pixels per unit gives 150 with flipX set.
    q.size = {std::fabs(size.x * world.scale.x) * k, std::fabs(size.y * world.scale.y) * k};
    q.angle = -world.rotation;  // the world turns anticlockwise, the screen's y points down
    q.flipX = world.scale.x < 0;
    q.flipY = world.scale.y < 0;
    return q;
}

std::vector<ObjectImpl*> spritesInDrawOrder(Runtime& rt) {
    std::vector<std::pair<ObjectImpl*, float>> list;
    // The depth is stored beside the object so that world() is asked once per sprite, not at each
    // comparison.
    for (auto* o : rt.objects())
        if (o->sprite_ && !o->destroyed && o->activeInHierarchy()) list.push_back({o, o->world().position.z});
    // Lower order is drawn first, then larger z. The sort must be stable: sprites equal in both
    // keep the runtime's order and do not swap between frames.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        if (a.first->sprite_->order != b.first->sprite_->order) return a.first->sprite_->order < b.first->sprite_->order;
        return a.second > b.second;
    });
    std::vector<ObjectImpl*> out;
    out.reserve(list.size());
    for (auto& [o, z] : list) out.push_back(o);
    return out;
}

Placement blend(const Placement& a, const Placement& b, float t) {
    Placement p;
    p.position = a.position + (b.position - a.position) * t;
    p.rotation = a.rotation + (b.rotation - a.rotation) * t;
    p.scale = b.scale;  // flips are instant
    return p;
}

std::vector<VisibleSprite> visibleSprites(Runtime& rt, ObjectImpl& camera, const PoseHistory& poses, Vec2 screen) {
    // Camera and sprites are posed with the same fraction; mixing a blended pose with a live one
    // would make the scene jitter.
    const float t = rt.stepFraction();
    const Placement camPose = poses.pose(camera, t);
    const View view{{camPose.position.x, camPose.position.y}, camera.camera_->size, screen};
    std::vector<VisibleSprite> out;
    for (ObjectImpl* o : spritesInDrawOrder(rt)) {
        const SpriteRenderer& s = *o->sprite_;
        const Quad q = spriteQuad(view, poses.pose(*o, t), s.size);
        if (q.size.x < 0.01f || q.size.y < 0.01f) continue;
        // Cheap cull: the quad's circle misses the screen.
        const float radius = std::hypot(q.size.x, q.size.y) / 2;
        if (q.centre.x + radius < 0 || q.centre.x - radius > screen.x || q.centre.y + radius < 0 ||
            q.centre.y - radius > screen.y)
            continue;
        std::string name = s.sprite;
        if (o->animator_ && !o->animator_->impl().currentSprite().empty())
            name = std::string(o->animator_->impl().currentSprite());
        // The entry points at the object's own renderer, so the list must be used before the
        // object goes away.
        out.push_back({std::move(name), q, &s});
    }
    return out;
}

void PoseHistory::clear() {
    previous_.clear();
    current_.clear();
    interpolating_ = false;
}

void PoseHistory::capture(Runtime& rt) {
    // Poses are keyed by object id and destroyed objects are left out, so pose() finds no entry
    // for them.
    auto snapshot = [&] {
        std::unordered_map<int, Placement> m;
        m.reserve(rt.objects().size());
        for (auto* o : rt.objects())
            if (!o->destroyed) m.emplace(o->id(), o->world());
        return m;
    };
    // A change in the number of scene events starts the history over, so that poses of the former
    // scene are not blended into the new one. Interpolation stays off until a further step has
    // been captured.
    if (rt.sceneEvents().size() != scenes_) {
        scenes_ = rt.sceneEvents().size();
        clear();
        current_ = snapshot();
        steps_ = rt.stepCount();
        return;
    }
    if (rt.timeScale() <= 0) {
        // Things still move while the game stands still (the camera closes its gap).
        interpolating_ = false;
        // The snapshot is refreshed even now, so the first step after the pause blends from where
        // things stand rather than from an old place.
        current_ = snapshot();
        steps_ = rt.stepCount();
        return;
    }
    // Several frames may fall within one step; they share the same pair of snapshots and differ
    // only in the fraction given to pose().
    if (rt.stepCount() == steps_) return;
    steps_ = rt.stepCount();
    // The pair spans whatever happened between two captures, so capturing after each step gives
    // one step of motion.
    previous_ = std::move(current_);
    current_ = snapshot();
    interpolating_ = !previous_.empty();
}

Placement PoseHistory::pose(ObjectImpl& o, float t) const {
    if (!interpolating_) return o.world();
    auto a = previous_.find(o.id()), b = current_.find(o.id());
    // An object missing from either snapshot, such as one just created, is shown where it is now.
    if (a == previous_.end() || b == current_.end()) return o.world();
    const Vec3 d = b->second.position - a->second.position;
    // A longer move counts as a jump and is shown at once instead of sliding across the screen.
    // Depth does not count towards the distance.
    if (std::sqrt(d.x * d.x + d.y * d.y) > kTeleportDistance) return o.world();
    return blend(a->second, b->second, std::clamp(t, 0.f, 1.f));
}

// ---- scripts -----------------------------------------------------------------

namespace {

bool in(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

// The zero-width joiner and the variation selectors count as combining too, so they stay with the
// character before them.
bool isCombining(char32_t c) {
    return in(c, 0x0300, 0x036F) || in(c, 0x0483, 0x0489) || in(c, 0x0591, 0x05C7) || in(c, 0x064B, 0x065F) ||
           c == 0x0670 || c == 0x0E31 || in(c, 0x0E34, 0x0E3A) || in(c, 0x0E47, 0x0E4E) || c == 0x200D ||
           in(c, 0xFE00, 0xFE0F) || in(c, 0x1AB0, 0x1AFF) || in(c, 0x20D0, 0x20FF) || in(c, 0x3099, 0x309A);
}

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == 0x00A0; }
bool isDigit(char32_t c) { return in(c, '0', '9'); }

// No line may start with these.
bool isClosing(char32_t c) {
    static const std::u32string closing = U"、。，．？！」』）〕〉》】ー…・：；,.!?:;)]}%\"'";
    return closing.find(c) != std::u32string::npos || in(c, 0xFF01, 0xFF0F) || in(c, 0xFF1A, 0xFF1F);
}

bool isCjk(Script s) { return s == Script::Han || s == Script::Kana; }

// Only Han leaves the choice open and takes the caller's face; Greek, Cyrillic and neutrals share
// the Latin one.
Face faceOf(Script s, Face han) {
    switch (s) {
        case Script::Arabic: return Face::Arabic;
        case Script::Hebrew: return Face::Hebrew;
        case Script::Thai: return Face::Thai;
        case Script::Kana: return Face::Japanese;
        case Script::Hangul: return Face::Korean;
        case Script::Han: return han;
        default: return Face::Latin;
    }
}

}  // namespace

Script scriptOf(char32_t c) {
    if (c < 0x80) return std::isalpha(int(c)) ? Script::Latin : Script::Common;
    // Marks must be tested before the blocks below, as many lie inside them: U+0E34 is in the Thai
    // block but has to come out as Mark.
    if (isCombining(c)) return Script::Mark;
    // The multiplication and division signs sit within the Latin range that follows and would
    // otherwise count as letters.
    if (c == 0xD7 || c == 0xF7) return Script::Common;
    if (in(c, 0xC0, 0x24F) || in(c, 0x1E00, 0x1EFF) || in(c, 0x250, 0x2AF)) return Script::Latin;
    if (in(c, 0x370, 0x3FF) || in(c, 0x1F00, 0x1FFF)) return Script::Greek;
    if (in(c, 0x400, 0x52F)) return Script::Cyrillic;
    if (in(c, 0x590, 0x5FF) || in(c, 0xFB1D, 0xFB4F)) return Script::Hebrew;
    if (in(c, 0x600, 0x6FF) || in(c, 0x750, 0x77F) || in(c, 0x8A0, 0x8FF) || in(c, 0xFB50, 0xFDFF) ||
        in(c, 0xFE70, 0xFEFF))
        return Script::Arabic;
    if (in(c, 0xE00, 0xE7F)) return Script::Thai;
    if (in(c, 0x1100, 0x11FF) || in(c, 0x3130, 0x318F) || in(c, 0xAC00, 0xD7AF)) return Script::Hangul;
    if (in(c, 0x3040, 0x30FF) || in(c, 0x31F0, 0x31FF) || in(c, 0xFF66, 0xFF9F)) return Script::Kana;
    // CJK punctuation and fullwidth forms count as Han, so they take the CJK face of the line
    // without forcing Japanese as kana does.
    if (in(c, 0x2E80, 0x2FFF) || in(c, 0x3000, 0x303F) || in(c, 0x3400, 0x4DBF) || in(c, 0x4E00, 0x9FFF) ||
        in(c, 0xF900, 0xFAFF) || in(c, 0xFF00, 0xFF65))
        return Script::Han;
    return Script::Common;
}

bool isRightToLeft(Script s) { return s == Script::Arabic || s == Script::Hebrew; }

const char* faceName(Face f) {
    switch (f) {
        case Face::Latin: return "Latin, Greek and Cyrillic";
        case Face::Arabic: return "Arabic";
        case Face::Hebrew: return "Hebrew";
        case Face::Thai: return "Thai";
        case Face::Japanese: return "Japanese";
        case Face::ChineseSimplified: return "Chinese (simplified)";
        case Face::ChineseTraditional: return "Chinese (traditional)";
        case Face::Korean: return "Korean";
    }
    return "?";
}

// These are ISO 15924 codes; Common and Mark both fall through to Zyyy.
const char* scriptTag(Script s) {
    switch (s) {
        case Script::Latin: return "Latn";
        case Script::Greek: return "Grek";
        case Script::Cyrillic: return "Cyrl";
        case Script::Arabic: return "Arab";
        case Script::Hebrew: return "Hebr";
        case Script::Thai: return "Thai";
        case Script::Han: return "Hani";
        case Script::Kana: return "Kana";
        case Script::Hangul: return "Hang";
        default: return "Zyyy";
    }
}

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        // The top bits of the first byte give the length; 0 stands for a byte that cannot start a
        // sequence, such as a stray continuation byte.
        const std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        // The length check keeps a sequence cut off at the end from being read past the string.
        bool ok = len > 0 && i + len <= n;
        // The lead byte gives the high bits and each later byte six more: C3 A9 starts as 3 and
        // becomes 0xE9.
        char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (std::size_t k = 1; ok && k < len; ++k) {
            const unsigned char cb = static_cast<unsigned char>(s[i + k]);
            ok = (cb & 0xC0) == 0x80;
            c = (c << 6) | (cb & 0x3F);
        }
        if (!ok) {
            // Only one byte is skipped, so a valid character right after a broken one is still
            // found. A three-byte sequence cut after two bytes gives two replacement characters.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(c);
        i += len;
    }
    return out;
}

std::string encodeUtf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// The names must match exactly; any other language gets simplified Chinese.
Face hanFace(std::string_view language) {
    if (language == "Japanese") return Face::Japanese;
    if (language == "Korean") return Face::Korean;
    if (language == "Chinese (traditional)") return Face::ChineseTraditional;
    return Face::ChineseSimplified;
}

std::vector<Run> splitRuns(std::u32string_view line, Face han, const std::function<bool(Face, char32_t)>& covers) {
    // Kana or Hangul in the text decide which CJK font its Han characters take.
    for (char32_t c : line) {
        const Script s = scriptOf(c);
        // Kana wins over Hangul whichever comes first, and a Japanese face passed in is not
        // changed by Hangul either.
        if (s == Script::Kana) han = Face::Japanese;
        if (s == Script::Hangul && han != Face::Japanese) han = Face::Korean;
    }
    // Without a callback every face is taken to have every character.
    auto has = [&](Face f, char32_t c) { return !covers || covers(f, c); };
    std::vector<Run> runs;
    std::u32string pending;  // neutrals before the first letter
    for (char32_t c : line) {
        const Script s = scriptOf(c);
        if (s == Script::Common || s == Script::Mark) {
            if (runs.empty()) {
                pending.push_back(c);
                continue;
            }
            Run& r = runs.back();
            // A neutral joins the run before it if that face has it, and a mark stays with its
            // base in any case. Two Hebrew words with 12 between them give three runs when the
            // face has the digits: the first word with its space, then 12 left to right, then the
            // second space and word.
            if (s == Script::Mark || has(r.face, c)) {
                // Digits read left to right inside right-to-left text.
                if (r.rtl && isDigit(c)) runs.push_back({{c}, r.face, Script::Common, false});
                // A neutral after such digits reads right to left again.
                else if (!r.rtl && r.script == Script::Common && !isDigit(c) && runs.size() > 1 &&
                         runs[runs.size() - 2].rtl && runs[runs.size() - 2].face == r.face)
                    runs.push_back({{c}, r.face, runs[runs.size() - 2].script, true});
                else r.text.push_back(c);
            } else if (r.face == Face::Latin) {
                // Latin is the last face to fall back on, so a character it lacks stays here too.
                r.text.push_back(c);
            } else {
                // The borrowed face keeps the direction of the run it follows, so punctuation
                // inside right-to-left text does not split the order.
                runs.push_back({{c}, Face::Latin, Script::Common, r.rtl});
            }
            continue;
        }
        const Face f = faceOf(s, han);
        const bool rtl = isRightToLeft(s);
        if (!runs.empty() && runs.back().face == f && runs.back().rtl == rtl) {
            Run& r = runs.back();
            // A run of neutrals takes the script of the first letter that joins it.
            if (r.script == Script::Common) r.script = s;
            r.text.push_back(c);
        } else {
            runs.push_back({{c}, f, s, rtl});
        }
        if (!pending.empty()) {
            // Text is pending only until the first letter, so this run is the line's first and the
            // neutrals belong in front of it. They share its face only if it has them all;
            // otherwise they become a Latin run with the same direction.
            Run& r = runs.back();
            bool all = true;
            for (char32_t p : pending) all = all && has(f, p);
            if (all) {
                r.text.insert(0, pending);
            } else {
                runs.insert(runs.end() - 1, Run{pending, Face::Latin, Script::Common, rtl});
            }
            pending.clear();
        }
    }
    // Reached with text left over only when the line has no letters at all.
    if (!pending.empty()) runs.push_back({pending, Face::Latin, Script::Common, false});
    return runs;
}

// The first letter decides: "123" followed by a Hebrew word is right to left, as digits and spaces
// are passed over. Text without letters counts as left to right.
bool paragraphRtl(std::u32string_view text) {
    for (char32_t c : text) {
        const Script s = scriptOf(c);
        if (s == Script::Common || s == Script::Mark) continue;
        return isRightToLeft(s);
    }
    return false;
}

std::vector<Run> visualOrder(std::vector<Run> runs, bool rtlParagraph) {
    // Reverses each stretch of runs that reads against the paragraph.
    auto reverseGroups = [&](bool groupRtl) {
        for (std::size_t i = 0; i < runs.size();) {
            if (runs[i].rtl != groupRtl) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < runs.size() && runs[j].rtl == groupRtl) ++j;
            std::reverse(runs.begin() + long(i), runs.begin() + long(j));
            i = j;
        }
    };
    // Logical runs H1 a b H2, with H right to left, are first turned into H2 b a H1, then the
    // left-to-right stretch is turned back, giving H2 a b H1. The characters inside a run are left
    // in logical order.
    if (rtlParagraph) {
        std::reverse(runs.begin(), runs.end());
        reverseGroups(false);
    } else {
        reverseGroups(true);
    }
    return runs;
}

// ---- layout ------------------------------------------------------------------

namespace {

// Breaks paragraphs greedily, putting as much on each line as fits. Positions are indices into the
// paragraph and spans exclude their end.
struct Fitter {
    TextMeasure& m;
    Face han;
    float px = 0;
    float maxWidth = 0;

    // Trailing spaces do not count, so a space at the edge never pushes a word down. Splitting
    // into runs as the final line does keeps the measured width in step with it.
    float width(const std::u32string& text, std::size_t a, std::size_t b) {
        while (b > a && isSpace(text[b - 1])) --b;
        if (b <= a) return 0;
        float w = 0;
        for (const auto& r : splitRuns(std::u32string_view(text).substr(a, b - a), han,
                                       [&](Face f, char32_t c) { return m.covers(f, c); }))
            w += m.width(r, px);
        return w;
    }

    static bool breakBefore(const std::u32string& t, std::size_t i) {
        // The end of the text counts as a break, so the search for a first break always finds one.
        if (i == 0 || i >= t.size()) return i >= t.size();
        // A break comes after spaces, not before them, so they stay on the line they follow.
        if (isSpace(t[i])) return false;
        if (isSpace(t[i - 1])) return true;
        if (isClosing(t[i]) || scriptOf(t[i]) == Script::Mark) return false;
        // Han and kana may break on either side without a space; Hangul is not included and breaks
        // at its spaces.
        return isCjk(scriptOf(t[i])) || isCjk(scriptOf(t[i - 1]));
    }

    static bool clusterBoundary(const std::u32string& t, std::size_t i) {
        return i >= t.size() || !isCombining(t[i]);
    }

    // Lays out one paragraph; false when it needed to break a word (or overflows).
    bool paragraph(const std::u32string& text, bool breakWords, std::vector<std::pair<std::size_t, std::size_t>>& out) {
        bool clean = true;
        std::size_t a = 0;
        const std::size_t n = text.size();
        // A blank line still yields one empty span, so it keeps its height in the block.
        if (n == 0) {
            out.push_back({0, 0});
            return true;
        }
        while (a < n) {
            std::size_t best = 0, firstBreak = 0;
            for (std::size_t b = a + 1; b <= n; ++b) {
                if (!breakBefore(text, b)) continue;
                if (!firstBreak) firstBreak = b;
                // Each candidate is measured from the start of the line, because shaped widths
                // need not add up word by word. Half a pixel is allowed for rounding.
                if (width(text, a, b) <= maxWidth + 0.5f) best = b;
                else break;
            }
            // Zero means that not even the first unbreakable piece fits, as real breaks lie beyond
            // a.
            if (!best) {
                clean = false;
                if (breakWords) {
                    for (std::size_t c = a + 1; c <= firstBreak; ++c) {
                        if (!clusterBoundary(text, c)) continue;
                        // The first cluster is taken whatever its width, so each line advances
                        // even in a box narrower than one character.
                        if (!best || width(text, a, c) <= maxWidth + 0.5f) best = c;
                        else break;
                    }
                }
                // Without word breaking the piece overflows whole, and the false result tells
                // layoutText to try a smaller size.
                if (!best) best = firstBreak;
            }
            out.push_back({a, best});
            a = best;
            while (a < n && isSpace(text[a])) ++a;
        }
        return clean;
    }
};

TextBlock tryLayout(const std::vector<std::u32string>& paragraphs, Vec2 box, float px, bool breakWords,
                    TextMeasure& m, Face han) {
    Fitter f{m, han, px, box.x};
    TextBlock block;
    block.px = px;
    block.lineHeight = m.lineHeight(px);
    bool clean = true;
    for (const auto& p : paragraphs) {
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        // The call must stand left of &&: the other way round, an earlier misfit would skip it and
        // the paragraph would lose its lines.
        clean = f.paragraph(p, breakWords, spans) && clean;
        // Direction is settled for the whole paragraph, so a wrapped line that starts with a Latin
        // word keeps the order of the rest.
        const bool rtl = paragraphRtl(p);
        for (auto [a, b] : spans) {
            // Trailing spaces are cut before measuring, or they would shift centred and
            // right-aligned lines.
            std::size_t e = b;
            while (e > a && isSpace(p[e - 1])) --e;
            TextLine line;
            line.runs = visualOrder(splitRuns(std::u32string_view(p).substr(a, e - a), han,
                                              [&](Face face, char32_t c) { return m.covers(face, c); }),
                                    rtl);
            for (const auto& r : line.runs) line.width += m.width(r, px);
            clean = clean && line.width <= box.x + 0.5f;
            block.lines.push_back(std::move(line));
        }
    }
    block.fits = clean && block.height() <= box.y + 0.5f;
    return block;
}

}  // namespace

TextBlock layoutText(std::string_view utf8, Vec2 box, float px, float minPx, TextMeasure& m, Face han) {
    std::vector<std::u32string> paragraphs;
    {
        // Carriage returns are dropped, so both line-ending styles split alike. A newline at the
        // very end adds an empty last paragraph.
        std::u32string all = decodeUtf8(utf8), cur;
        for (char32_t c : all) {
            if (c == '\n') {
                paragraphs.push_back(cur);
                cur.clear();
            } else if (c != '\r') {
                cur.push_back(c);
            }
        }
        paragraphs.push_back(cur);
    }
    // The lower limit is kept at 1 or more and otherwise no higher than the wanted size.
    minPx = std::max(1.f, std::min(minPx, px));
    // Each try is a tenth smaller, rounded down: from 25 with a minimum of 18 the sizes are 25,
    // 22, 19 and 18. Rounding down makes the size shrink every time, so the loop reaches the
    // minimum.
    for (float p = px;; p = std::max(minPx, std::floor(p * 0.9f))) {
        TextBlock b = tryLayout(paragraphs, box, p, false, m, han);
        if (b.fits || p <= minPx) {
            if (b.fits) return b;
            break;
        }
    }
    // Words are broken only at the smallest size. The block may still report that it does not fit,
    // and is returned anyway.
    return tryLayout(paragraphs, box, minPx, true, m, han);
}

Alignment parseAlignment(std::string_view align) {
    std::string a(align);
    for (auto& c : a) c = char(std::tolower(static_cast<unsigned char>(c)));
    Alignment out;
    // Names are matched by the words they contain, so "UpperLeft" sets both axes to 0; an axis not
    // mentioned keeps the default of Alignment.
    if (a.find("left") != std::string::npos) out.h = 0;
    else if (a.find("right") != std::string::npos) out.h = 1;
    if (a.find("upper") != std::string::npos || a.find("top") != std::string::npos) out.v = 0;
    else if (a.find("lower") != std::string::npos || a.find("bottom") != std::string::npos) out.v = 1;
    return out;
}

// The factor shares out the free space: a line of 120 in a box of 200 starts at 0, 40 or 80 for 0,
// 0.5 or 1. An oversized line gives a negative start, spilling over by the same share.
float lineX(const Alignment& a, float boxWidth, float lineWidth) { return (boxWidth - lineWidth) * a.h; }
float blockY(const Alignment& a, float boxHeight, float blockHeight) { return (boxHeight - blockHeight) * a.v; }

Rect advertCloseBox(Vec2 screen) {
    // On 1280x720 the side is 72 and the margin 21.6, putting the box at 1186.4,626.4, which is
    // the top right corner with y counted from the bottom. Below 480 pixels on the shorter side
    // the box stays at 48.
    const float side = std::max(48.f, 0.1f * std::min(screen.x, screen.y));
    const float margin = side * 0.3f;
    return {screen.x - margin - side, screen.y - margin - side, side, side};
}

}  // namespace sh::engine::desktop
