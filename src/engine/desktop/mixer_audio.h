#pragma once
// Sound through SDL2_mixer: one-shots on a pool of channels, and a channel of
// its own for each audio source that plays (looping music among them).
#include <SDL_mixer.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "engine/audio.h"

namespace sh::engine::desktop {

class MixerAudio final : public AudioOut {
public:
    /// Opens the audio device; without one it stays silent after one log line.
    explicit MixerAudio(std::function<void(const std::string&)> log);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    bool open() const { return open_; }
    void playOnce(const std::filesystem::path& file) override;
    void play(const void* source, const std::filesystem::path& file, bool loop) override;
    void pause(const void* source) override;
    void stop(const void* source) override;
    /// Everything holds still while the application is paused.
    void suspend(bool on);

private:
    Mix_Chunk* chunk(const std::filesystem::path& file);
    int channelFor(const void* source);

    struct Voice {
        int channel = -1;
        std::string file;
        bool paused = false;
    };
    std::function<void(const std::string&)> log_;
    bool open_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<const void*, Voice> voices_;
};

}  // namespace sh::engine::desktop
