#pragma once
// The horizontal shuttle vulture: flies fast along x, reversing every 10 s;
// carrots cannot kill it.
#include "platform/registry.h"

namespace sh {

class startvulturescript : public Behaviour {
    Body* fizik = nullptr;

public:
    float time = 0;
    int hizyonu = -1;

    void onStart() override;
    void fixedUpdate() override;

    static void describe(Describe<startvulturescript>& d);
};

}  // namespace sh
