#pragma once
// Kept for scenes that carry it; it does nothing.
#include "platform/registry.h"

class kamerakontrolanim : public sh::Behaviour {
public:
    void update() override {}

    static void describe(sh::Describe<kamerakontrolanim>& d);
};
