#pragma once
// A horizontal shuttle: 5 s legs at 4 units per second, first towards -x.
#include "platform/registry.h"

class yer1script : public sh::Behaviour {
public:
    int yon = 1;
    float canavarTime = 0;

    void update() override;

    static void describe(sh::Describe<yer1script>& d);
};
