/*
 * Keeps one record per source, keyed by its pointer, tying it to a mixer channel, a file and a
 * paused flag. Play, pause and stop all work through that record, while one-shots leave none
 * behind and take a channel from the unreserved pool. Sound files are decoded on first use and
 * kept until destruction, so both paths share the same chunks. When the device cannot be opened,
 * open_ stays false and the calls do nothing audible.
 */
#include "mixer_audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <set>

namespace sh::engine::desktop {

namespace {
constexpr int kSourceChannels = 16;  // 0..15 belong to audio sources
constexpr int kChannels = 64;        // the rest take one-shots
void silent(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card libasound prints a screenful of its own; our one log
// line says it. SDL opens the same library later and shares the handler.
void quietAlsa() {
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!lib) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    // The handler stays installed after this returns, so the library is never closed here.
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) set(&silent);
}

}  // namespace

MixerAudio::MixerAudio(std::function<void(const std::string&)> log) : log_(std::move(log)) {
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log_(std::string("Audio: no sound device (") + SDL_GetError() + "); playing in silence");
        return;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log_(std::string("Audio: no sound device (") + Mix_GetError() + "); playing in silence");
        // Undoes the audio start above, since the destructor returns early when open_ is false.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kChannels);
    // Reserved channels are skipped when the mixer picks one itself, which leaves 16 to 63 for
    // one-shots.
    Mix_ReserveChannels(kSourceChannels);
    open_ = true;
}

MixerAudio::~MixerAudio() {
    if (!open_) return;
    // Playback stops before the chunks are freed, and they are freed before the mixer closes.
    Mix_HaltChannel(-1);
    for (auto& [f, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::chunk(const std::filesystem::path& file) {
    if (file.empty()) return nullptr;
    // A failed load stays in the map as null, so a bad file is tried and logged only once.
    auto [it, fresh] = chunks_.try_emplace(file.string(), nullptr);
    if (fresh) {
        it->second = Mix_LoadWAV(file.string().c_str());
        if (!it->second) log_("Audio: cannot read " + file.string() + ": " + Mix_GetError());
    }
    return it->second;
}

int MixerAudio::channelFor(const void* source) {
    auto it = voices_.find(source);
    // A source keeps its channel, so playing again replaces its own sound.
    if (it != voices_.end() && it->second.channel >= 0) return it->second.channel;
    std::set<int> taken;
    for (auto& [s, v] : voices_)
        if (v.channel >= 0 && (v.paused || Mix_Playing(v.channel))) taken.insert(v.channel);
    for (int c = 0; c < kSourceChannels; ++c)
        if (!taken.count(c)) {
            // Whoever had it last has finished playing.
            for (auto& [s, v] : voices_)
                if (v.channel == c) v.channel = -1;
            return c;
        }
    // All sixteen are busy or paused, and play() then drops the request.
    return -1;
}

void MixerAudio::playOnce(const std::filesystem::path& file) {
    if (!open_) return;
    if (Mix_Chunk* c = chunk(file)) Mix_PlayChannel(-1, c, 0);
}

void MixerAudio::play(const void* source, const std::filesystem::path& file, bool loop) {
    if (!open_) return;
    Mix_Chunk* c = chunk(file);
    if (!c) return;
    auto it = voices_.find(source);
    // Only the same file resumes, with the looping it was started with. Another file falls through
    // and replaces the paused one.
    if (it != voices_.end() && it->second.paused && it->second.file == file.string() && it->second.channel >= 0) {
        Mix_Resume(it->second.channel);  // a paused source goes on where it stopped
        it->second.paused = false;
        return;
    }
    const int ch = channelFor(source);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    Mix_PlayChannel(ch, c, loop ? -1 : 0);
    voices_[source] = Voice{ch, file.string(), false};
}

void MixerAudio::pause(const void* source) {
    auto it = voices_.find(source);
    if (!open_ || it == voices_.end() || it->second.channel < 0) return;
    Mix_Pause(it->second.channel);
    it->second.paused = true;
}

void MixerAudio::stop(const void* source) {
    auto it = voices_.find(source);
    if (it == voices_.end()) return;
    if (open_ && it->second.channel >= 0) Mix_HaltChannel(it->second.channel);
    voices_.erase(it);
}

void MixerAudio::suspend(bool on) {
    if (!open_) return;
    if (on) {
        Mix_Pause(-1);
        return;
    }
    // Back from the background: sources paused by the game stay paused.
    Mix_Resume(-1);
    // Resuming channel -1 wakes every channel, so the ones paused singly must be paused again.
    for (auto& [s, v] : voices_)
        if (v.paused && v.channel >= 0) Mix_Pause(v.channel);
}

}  // namespace sh::engine::desktop
