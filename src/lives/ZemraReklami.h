#pragma once
// Rewarded videos: a video watched to its end refills the lives; with none
// ready, a warning in the device's language stays up four seconds of
// wall-clock time. Sits on the object named "Main Camera".
#include "platform/registry.h"

class ZemraReklami : public sh::Behaviour {
public:
    bool onetime = true;                        // the SDK initialisation is still to be asked for
    bool rewardedReklamGosterilecek = false;    // show a video as soon as the SDK has one ready
    sh::Text* reklamuyarisi = nullptr;          // the advert warning's text
    sh::Image* reklamuyarisiyeri = nullptr;     // the advert warning's panel
    float time = 0;                             // seconds part of the wall-clock time the warning has been up
    bool timeactive = false;                    // the warning is up
    sh::Moment time1;                           // when the warning was put up (UTC)

    void onStart() override;
    void update() override;

    /// Asks for a rewarded video, or puts up the warning when none is ready.
    void RewardedReklamGoster();

    static void describe(sh::Describe<ZemraReklami>& d);
};
