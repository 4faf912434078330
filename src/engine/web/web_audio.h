#pragma once
// Sound through the page's Web Audio: the engine's sound files become the
// compressed files of the content pack, played by name.
#include <map>

#include "engine/audio.h"

namespace sh::engine::web {

class WebAudio final : public AudioOut {
public:
    ~WebAudio() override;
    void playOnce(const std::filesystem::path& file) override;
    void play(const void* source, const std::filesystem::path& file, bool loop) override;
    void pause(const void* source) override;
    void stop(const void* source) override;
    /// Everything holds still while the game is paused (the page is hidden).
    void suspend(bool on);

private:
    int voiceOf(const void* source);
    std::map<const void*, int> voices_;
    int next_ = 1;
};

}  // namespace sh::engine::web
