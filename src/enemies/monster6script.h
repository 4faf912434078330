#pragma once
// The bomb monster: a fast timed patrol; when the rabbit enters its attack zone
// it lunges, blows up and is removed.
#include "platform/registry.h"

namespace sh {

class monster6script : public Behaviour {
    Body* fizik = nullptr;

public:
    int yon = 1;
    float canavarTime = 0;
    float devriyetime = 5;

private:
    bool dead = false;
    bool onetime = true;

public:
    bool attackactive = false;

private:
    Animator* animator = nullptr;

public:
    void onStart() override;
    void fixedUpdate() override;
    void onContactBegin(const Contact& c) override;

    static void describe(Describe<monster6script>& d);

private:
    Routine hizadevam();
    Routine changeLayer();
};

}  // namespace sh
