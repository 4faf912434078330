#pragma once
// A stop trigger of the story scenes: the scripted rabbit that enters it hops
// no more once it lands.
#include "platform/registry.h"

class durmayeri : public sh::Behaviour {
public:
    void onTriggerEnter(const sh::Contact& c) override;

    static void describe(sh::Describe<durmayeri>& d);
};
