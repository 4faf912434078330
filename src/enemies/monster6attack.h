#pragma once
// The bomb monster's attack zone: the rabbit's entry sets it off.
#include "platform/registry.h"

namespace sh {

class monster6attack : public Behaviour {
public:
    Object* monster6 = nullptr;

    void onTriggerEnter(const Contact& c) override;

    static void describe(Describe<monster6attack>& d);
};

}  // namespace sh
