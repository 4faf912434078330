#pragma once
// Text drawn by the browser's own shaping (every script, right to left
// included) under the desktop's wrap, align and fit rules.
#include <map>
#include <string>

#include "engine/desktop/layout.h"

namespace sh::engine::web {

using desktop::Face;
using desktop::Run;

class BrowserText final : public desktop::TextMeasure {
public:
    float width(const Run& run, float px) override;
    float lineHeight(float px) override;

    /// `box` in canvas pixels, origin top left.
    void draw(const std::string& text, float x, float y, float w, float h, float px, const float colour[4],
              const std::string& align, Face han);
    /// Layouts not used for a while go.
    void endFrame();

private:
    struct Cached {
        desktop::TextBlock block;
        int lastUsed = 0;
    };
    std::map<std::string, Cached> blocks_;
    std::map<std::pair<int, std::string>, float> widths_;
    int frame_ = 0;
};

}  // namespace sh::engine::web
