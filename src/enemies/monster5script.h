#pragma once
// The jumping monster: a 9-second timed patrol with two jumps in each leg.
#include "platform/registry.h"

namespace sh {

class monster5script : public Behaviour {
    Body* fizik = nullptr;

public:
    int yon = 1;
    float canavarTime = 0;

private:
    bool dead = false;
    bool onetime = true;
    bool jumping1 = true;
    bool jumping2 = true;
    bool first = true;
    bool second = false;
    bool onetime2 = true;
    Animator* animator = nullptr;

public:
    void onStart() override;
    void fixedUpdate() override;
    void onContactBegin(const Contact& c) override;

    static void describe(Describe<monster5script>& d);

private:
    void jumpAnimation();
};

}  // namespace sh
