#pragma once
// A carrot sink: thrown carrots vanish where they reach its trigger area.
#include "platform/registry.h"

class huvucsil : public sh::Behaviour {
public:
    void onTriggerEnter(const sh::Contact& c) override;

    static void describe(sh::Describe<huvucsil>& d);
};
