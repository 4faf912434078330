#pragma once
// The vulture: a level timed patrol drawn at twice the size.
#include "platform/registry.h"

namespace sh {

class vulturescript : public Behaviour {
    Body* fizik = nullptr;

public:
    int yon = 1;
    float canavarTime = 0;

private:
    bool dead = false;
    bool onetime = true;
    Animator* animator = nullptr;

public:
    float belirlenenzaman = 5;

    void onStart() override;
    void fixedUpdate() override;
    void onContactBegin(const Contact& c) override;

    static void describe(Describe<vulturescript>& d);
};

}  // namespace sh
