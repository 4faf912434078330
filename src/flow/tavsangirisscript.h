#pragma once
// The scripted rabbit of the story scenes: every landing on "yer" ground starts
// the next hop up and to the right, alternating two hop styles, until a stop
// trigger sets `idle`; "oops" plays once at 16.5 s.
#include "platform/registry.h"

class tavsangirisscript : public sh::Behaviour {
    sh::Body* fizik = nullptr;
    sh::Animator* animator = nullptr;

public:
    bool idle = false;  // the rabbit has reached a stop trigger and hops no more

private:
    bool idlebool = false;  // the rabbit touches "yer" ground
    bool jump1 = false;     // hop style of the current hop: true for the first
    bool onetime = true;    // "oops" is still to come
    sh::AudioSource* audioSource = nullptr;
    sh::SoundClip oops;
    float time = 0;  // seconds of game time since the scene started
    sh::AnimatorParam poseParams[5];  // "down", "down2", "jump", "jump2", "idle": looked up once

public:
    void onStart() override;
    void update() override;
    void onContactBegin(const sh::Contact& c) override;
    void onContactEnd(const sh::Contact& c) override;

    static void describe(sh::Describe<tavsangirisscript>& d);

private:
    void setBools(bool jump, bool jump2, bool down, bool down2);
};
