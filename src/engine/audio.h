#pragma once
// Audio sources and the sound resources they play. Every play is recorded
// (the scenario runner reads them); a front-end may also hear them.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/components.h"

namespace sh::engine {

struct SoundEvent {
    int frame;
    std::string object;
    std::string clip;
    std::string action;  // "once", "play", "pause"
};

/// Where a front-end's mixer plugs in; the headless runner has none.
class AudioOut {
public:
    virtual ~AudioOut() = default;
    virtual void playOnce(const std::filesystem::path& file) = 0;
    /// `source` identifies one audio source's own (possibly looping) channel.
    virtual void play(const void* source, const std::filesystem::path& file, bool loop) = 0;
    virtual void pause(const void* source) = 0;
    virtual void stop(const void* source) = 0;
};

class Runtime;

class AudioSourceImpl final : public AudioSource {
public:
    AudioSourceImpl(Runtime& rt, std::string owner) : rt_(rt), owner_(std::move(owner)) {}
    ~AudioSourceImpl() override;
    void playOneShot(const SoundClip& clip) override;
    void play() override;
    void pause() override;
    bool isPlaying() const override { return playing_; }

    SoundClip clip;
    bool loop = false;
    bool playOnStart = false;

private:
    Runtime& rt_;
    std::string owner_;
    bool playing_ = false;
};

/// The sound file of a resource name in content/sounds, or empty if none.
std::filesystem::path soundFile(const std::filesystem::path& contentDir, const std::string& name);

}  // namespace sh::engine
