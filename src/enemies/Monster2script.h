#pragma once
// The patrolling monster: turns by time alone, every 5 s.
#include "platform/registry.h"

namespace sh {

class Monster2script : public Behaviour {
    Body* fizik = nullptr;

public:
    int yon = 1;
    float canavarTime = 0;

private:
    bool dead = false;
    bool onetime = true;
    Animator* animator = nullptr;

public:
    void onStart() override;
    void fixedUpdate() override;
    void onContactBegin(const Contact& c) override;

    static void describe(Describe<Monster2script>& d);
};

}  // namespace sh
