#include "engine/devlog.h"

#include <cstdio>

namespace sh::engine {

void DevLog::write(std::string_view line) {
    lines_.push_back(LogLine{frame_, std::string(line)});
    if (echo_) {
        // One write call, so the line is not split by other output.
        std::string out(line);
        out += '\n';
        std::fwrite(out.data(), 1, out.size(), stderr);
    }
}

}  // namespace sh::engine
