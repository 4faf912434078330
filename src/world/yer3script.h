#pragma once
// A vertical shuttle: 5 s legs at 4 units per second, first towards +y.
#include "platform/registry.h"

class yer3script : public sh::Behaviour {
public:
    int yon = 1;
    float canavarTime = 0;

    void update() override;

    static void describe(sh::Describe<yer3script>& d);
};
