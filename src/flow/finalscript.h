#pragma once
// A story scene's sound timeline: six sound effects at fixed moments after
// the scene starts, each once, at most one a frame.
#include "platform/registry.h"

class finalscript : public sh::Behaviour {
    sh::SoundClip laugh;
    sh::SoundClip jumpSound;
    sh::SoundClip ring;
    sh::SoundClip hit;
    sh::SoundClip finishstart;
    sh::AudioSource* audioSource = nullptr;
    // One flag per step of the timeline, cleared when the step fires.
    bool onetime0 = true;
    bool onetime1 = true;
    bool onetime2 = true;
    bool onetime3 = true;
    bool onetime5 = true;
    bool onetime6 = true;
    float time = 0;  // seconds of game time since the scene started

public:
    void onStart() override;
    void update() override;

    static void describe(sh::Describe<finalscript>& d);
};
