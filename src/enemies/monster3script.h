#pragma once
// The rock thrower: a 5-second timed patrol; throws a rock while the rabbit is
// in its attack zone, early in a leg, at most every 4.8 s.
#include "platform/registry.h"

namespace sh {

class monster3script : public Behaviour {
    Body* fizik = nullptr;

public:
    int yon = 1;
    float canavarTime = 0;

private:
    float attacktime = 0;
    bool dead = false;
    bool onetime = true;
    bool attack = true;
    bool attacktoyon = false;

public:
    bool attackactive = false;

private:
    Animator* animator = nullptr;

public:
    Object* rock = nullptr;

    void onStart() override;
    void fixedUpdate() override;
    void onContactBegin(const Contact& c) override;

    static void describe(Describe<monster3script>& d);

private:
    Routine rockat();
};

}  // namespace sh
