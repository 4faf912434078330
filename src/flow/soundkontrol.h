#pragma once
// A story scene's two-step sound timeline: the eating sound after 9.2 s and
// the closing sound after 20 s, each once.
#include "platform/registry.h"

class soundkontrol : public sh::Behaviour {
    bool onetime = true;   // the first step has not fired
    bool onetime2 = true;  // the second step has not fired

public:
    float time = 0;  // seconds of game time since the scene started

private:
    sh::SoundClip cartoonEating;
    sh::SoundClip startfinish;
    sh::AudioSource* audioSource = nullptr;

public:
    void onStart() override;
    void update() override;

    static void describe(sh::Describe<soundkontrol>& d);
};
