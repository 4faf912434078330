/*
 * Maps each engine sound source to a numbered voice on the page and forwards play, pause and stop
 * to it; one-shot sounds need no voice.
 */
#include "web_audio.h"

#include "browser.h"

namespace sh::engine::web {

WebAudio::~WebAudio() {
    for (auto& [source, voice] : voices_) sh_js_sound_stop(voice);
}

// Gives a source its existing number or the next unused one. Numbers are not reused after stop().
int WebAudio::voiceOf(const void* source) {
    auto [it, fresh] = voices_.try_emplace(source, next_);
    if (fresh) ++next_;
    return it->second;
}

void WebAudio::playOnce(const std::filesystem::path& file) {
    // The page knows sounds by bare name: "sounds/hit.wav" is asked for as "hit".
    if (!file.empty()) sh_js_sound_once(file.stem().string().c_str());
}

void WebAudio::play(const void* source, const std::filesystem::path& file, bool loop) {
    if (!file.empty()) sh_js_sound_play(voiceOf(source), file.stem().string().c_str(), loop ? 1 : 0);
}

void WebAudio::pause(const void* source) {
    if (auto it = voices_.find(source); it != voices_.end()) sh_js_sound_pause(it->second);
}

void WebAudio::stop(const void* source) {
    if (auto it = voices_.find(source); it != voices_.end()) {
        sh_js_sound_stop(it->second);
        voices_.erase(it);
    }
}

void WebAudio::suspend(bool on) { sh_js_sound_suspend(on ? 1 : 0); }

}  // namespace sh::engine::web
