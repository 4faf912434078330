#pragma once
// The vertical shuttle vulture: flies fast up and down, reversing every 10 s;
// carrots cannot kill it.
#include "platform/registry.h"

namespace sh {

class startvulture2 : public Behaviour {
    Body* fizik = nullptr;

public:
    float time = 0;
    int hizyonu = -1;

    void onStart() override;
    void fixedUpdate() override;

    static void describe(Describe<startvulture2>& d);
};

}  // namespace sh
