#pragma once
// The developer log: kept in memory for the scenario runner, echoed to stderr.
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"

namespace sh::engine {

struct LogLine {
    int frame = 0;
    std::string text;
};

class DevLog final : public sh::Log {
public:
    /// One entry per call, even when the text holds line breaks.
    void write(std::string_view line) override;

    /// The frame number stamped on the lines written from now on.
    void setFrame(int frame) { frame_ = frame; }
    /// On by default; scenario runs and tests usually turn it off.
    void setEcho(bool on) { echo_ = on; }

    const std::vector<LogLine>& lines() const { return lines_; }
    void clear() { lines_.clear(); }

private:
    int frame_ = 0;
    bool echo_ = true;
    std::vector<LogLine> lines_;
};

}  // namespace sh::engine
