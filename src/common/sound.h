#pragma once
// The sound switch: a sound effect plays only while "musiconoroff" reads exactly
// 1, read from the store at the moment of the sound.
#include "lives/saved_keys.h"
#include "platform/components.h"
#include "platform/game.h"

namespace sh {

inline bool soundOn(Game& game) { return game.prefs().getInt(keys::SoundSwitch) == 1; }

/// Plays `clip` once through `source` if the sound switch is on.
inline void playEffect(Game& game, AudioSource* source, const SoundClip& clip) {
    if (source && soundOn(game)) source->playOneShot(clip);
}

}  // namespace sh
