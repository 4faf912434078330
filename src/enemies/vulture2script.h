#pragma once
// The vertical vulture: flies 5-second legs down and up, never mirrored.
#include "platform/registry.h"

namespace sh {

class vulture2script : public Behaviour {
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

    static void describe(Describe<vulture2script>& d);
};

}  // namespace sh
