/*
 * Lays out and draws text through the browser, caching both measured widths and finished layouts.
 * draw asks layoutText for the lines, which measures through this same object, and then sends each
 * run to the canvas. endFrame counts frames and drops layouts that have gone unused, so it belongs
 * once at the end of each frame.
 */
#include "browser_text.h"

#include <algorithm>
#include <cmath>

#include "browser.h"

namespace sh::engine::web {

using namespace desktop;

float BrowserText::width(const Run& run, float px) {
    if (run.text.empty()) return 0;
    // Layout measures the same words many times while it tries sizes.
    const int ipx = int(std::lround(px));
    // Packs size, face and direction into one number: 20 px, face 1, right to left gives 1280 + 2
    // + 1 = 1283.
    auto key = std::make_pair(ipx * 64 + int(run.face) * 2 + (run.rtl ? 1 : 0), encodeUtf8(run.text));
    if (auto it = widths_.find(key); it != widths_.end()) return it->second;
    // Bounds the memory by starting over; dropped widths are simply measured again.
    if (widths_.size() > 20000) widths_.clear();
    const float w = sh_js_text_width(key.second.c_str(), int(run.face), float(ipx), run.rtl);
    widths_.emplace(std::move(key), w);
    return w;
}

float BrowserText::lineHeight(float px) { return sh_js_line_height(float(std::lround(px))); }

void BrowserText::draw(const std::string& text, float x, float y, float w, float h, float px, const float colour[4],
                       const std::string& align, Face han) {
    const int bw = int(std::lround(w)), bh = int(std::lround(h)), ipx = int(std::lround(px));
    if (bw <= 0 || bh <= 0 || ipx <= 0) return;
    // Position and colour stay out of the key because they do not affect the layout, so moving or
    // fading text reuses its block.
    const std::string key = std::to_string(bw) + 'x' + std::to_string(bh) + '@' + std::to_string(ipx) + '/' + align +
                            '/' + std::to_string(int(han)) + '/' + text;
    auto [it, fresh] = blocks_.try_emplace(key);
    if (fresh)
        it->second.block = layoutText(text, {float(bw), float(bh)}, float(ipx), std::max(6.f, px * 0.3f), *this, han);
    it->second.lastUsed = frame_;
    const TextBlock& block = it->second.block;
    const Alignment a = parseAlignment(align);
    const float top = blockY(a, float(bh), block.height());
    const float ascent = sh_js_text_ascent(block.px);
    const float left = std::round(x), upper = std::round(y);
    // Uses block.px, the size the layout settled on, which may differ from the size asked for.
    for (std::size_t i = 0; i < block.lines.size(); ++i) {
        const TextLine& line = block.lines[i];
        float rx = lineX(a, float(bw), line.width);
        const float baseline = upper + top + float(i) * block.lineHeight + ascent;
        for (const auto& run : line.runs) {
            const float rw = width(run, block.px);
            sh_js_text(encodeUtf8(run.text).c_str(), int(run.face), block.px, run.rtl, left + rx, baseline, rw,
                       colour[0], colour[1], colour[2], colour[3]);
            rx += rw;
        }
    }
}

void BrowserText::endFrame() {
    ++frame_;
    for (auto it = blocks_.begin(); it != blocks_.end();) {
        // Erasing returns the next entry, so the iterator stays valid.
        if (frame_ - it->second.lastUsed > 120) it = blocks_.erase(it);
        else ++it;
    }
}

}  // namespace sh::engine::web
