#pragma once
// The rabbit: touch input and the charged jump, the grounded flag, the throw
// cooldown, the jump gauge, the animation parameters, the camera and
// background that follow it, and its death with the level-failed panel.
#include "platform/registry.h"

class tavsankontrol : public sh::Behaviour {
public:
    /// The standing, rising and falling poses; kLeft on is the same pose facing left.
    enum Pose { Idle, Jump, Jump2, Down, Down2 };
    static constexpr int kLeft = 5;

private:
    // Fields in the order the scenes and the scenario runner list them; the
    // access sections follow that order.
    sh::Body* fizik = nullptr;

public:
    int havucsayisi = 0;
    int starsayisi = 0;

private:
    float ziplamaTime = 0;
    float starttime = 0;
    float finishtime = 0;
    float timeinterval = 0;
    float havuctime = 0;
    bool jump1 = false;
    bool sicrama1 = false;
    bool sicrama2 = false;
    bool havucactive = true;
    bool deadonetime = true;

public:
    bool dead = false;
    bool onetime = false;
    bool first = false;
    bool jumpactiveornot = false;
    bool cameraactive = true;

private:
    sh::Vec3 kameraSonPos;
    sh::Vec3 kameraIlkPos;
    sh::Vec3 ziplamayeriIlkPos;
    sh::Vec3 ziplamayeriSonPos;
    sh::Vec3 arkaplanIlkPos;
    sh::Vec3 arkaplanSonPos;
    sh::Object* kamera = nullptr;

public:
    sh::Object* arkaplan = nullptr;
    sh::Object* ziplamayeri = nullptr;
    sh::Object* ziplamamiktari = nullptr;
    sh::Object* havuc = nullptr;
    sh::Object* failed = nullptr;

private:
    sh::Animator* animator = nullptr;
    sh::AudioSource* audioSource = nullptr;
    sh::AnimatorParam poseParams[2 * kLeft];  // the pose bools, looked up once

public:
    sh::SoundClip jumpSound;
    sh::SoundClip throwSound;
    sh::SoundClip collect;
    sh::SoundClip starSound;
    sh::Button* button = nullptr;
    sh::Text* text = nullptr;

    void onStart() override;
    void update() override;
    void fixedUpdate() override;
    void lateUpdate() override;
    void onContactBegin(const sh::Contact& c) override;
    void onContactEnd(const sh::Contact& c) override;

    /// Press of the jump control.
    void sicramakontrol1();
    /// Release of the jump control.
    void sicrsmskontrol2();
    /// The direction button.
    void yonkontrol();
    /// The attack button.
    void atakkontrol();
    /// Spends one life for this death; the death sequence calls it once.
    void cansayisikontrolfunction();

    static void describe(sh::Describe<tavsankontrol>& d);

private:
    void animasyonkontrol();
    void kameraKontrol();
    void ziplamaYeriControll();
    /// Shows the empty gauge hidden and forgets its fill.
    void resetGauge();
    /// Sets one of the ten standing, rising and falling bools, clearing the others.
    void selectAnimation(Pose pose, bool right);
    bool facingRight() const;
    sh::Routine havucat();
    /// The first frame of a dead rabbit: death animation, one life, the panel on its way.
    void deathSequence();
    /// The level-failed panel, the interstitial request and the freeze, 0.8 s on.
    sh::Routine failedPlace();
};
