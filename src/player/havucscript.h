#pragma once
// A carrot pickup: a trigger area that gives the living rabbit one carrot.
#include "platform/registry.h"

class havucscript : public sh::Behaviour {
public:
    void onTriggerEnter(const sh::Contact& c) override;

    static void describe(sh::Describe<havucscript>& d);
};
