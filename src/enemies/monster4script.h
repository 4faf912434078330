#pragma once
// The sprinting monster: walks the way its picture faces, is turned by turn
// zones, and sprints once the rabbit has been in its attack zone.
#include "platform/registry.h"

namespace sh {

class monster4script : public Behaviour {
    Body* fizik = nullptr;

public:
    int yon = 1;
    float hiz = 1.0f;

private:
    bool dead = false;
    bool onetime = true;
    Animator* animator = nullptr;
    AnimatorParam walkParam, fastParam;  // set every step: looked up once

public:
    void onStart() override;
    void fixedUpdate() override;
    void onContactBegin(const Contact& c) override;

    static void describe(Describe<monster4script>& d);

private:
    void animasyonkontrol();
};

}  // namespace sh
