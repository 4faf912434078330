#pragma once
// The walking monster: stands until its activation zone sets `active`, then
// walks toward −x; never turns.
#include "platform/registry.h"

namespace sh {

class monster1script : public Behaviour {
    Body* fizik = nullptr;

public:
    int active = 0;

private:
    bool dead = false;
    bool onetime = true;
    bool yerdedegil = false;
    Animator* animator = nullptr;
    AnimatorParam walkParam, fallParam;  // set every step: looked up once

public:
    void onStart() override;
    void fixedUpdate() override;
    void onContactBegin(const Contact& c) override;
    void onContactEnd(const Contact& c) override;

    static void describe(Describe<monster1script>& d);

private:
    void animasyonkontrol();
};

}  // namespace sh
