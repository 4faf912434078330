#include "audio.h"

#include "runtime.h"

namespace sh::engine {

std::filesystem::path soundFile(const std::filesystem::path& contentDir, const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos) return {};
    for (const char* ext : {".wav", ".ogg"}) {
        auto p = contentDir / "sounds" / (name + ext);
        std::error_code ec;  // a name too long for the file system is no sound
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

AudioSourceImpl::~AudioSourceImpl() {
    if (auto* out = rt_.audioOut()) out->stop(this);
}

void AudioSourceImpl::playOneShot(const SoundClip& c) {
    if (!c) return;
    rt_.recordSound({rt_.frameCount(), owner_, c.name, "once"});
    if (auto* out = rt_.audioOut()) out->playOnce(soundFile(rt_.contentDir(), c.name));
}

void AudioSourceImpl::play() {
    if (!clip) return;
    playing_ = true;
    rt_.recordSound({rt_.frameCount(), owner_, clip.name, "play"});
    if (auto* out = rt_.audioOut()) out->play(this, soundFile(rt_.contentDir(), clip.name), loop);
}

void AudioSourceImpl::pause() {
    // Recorded even when nothing plays: the call is what the game did.
    rt_.recordSound({rt_.frameCount(), owner_, clip.name, "pause"});
    if (!playing_) return;
    playing_ = false;
    if (auto* out = rt_.audioOut()) out->pause(this);
}

}  // namespace sh::engine
