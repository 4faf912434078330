#pragma once
// The walking monster's activation zone: the rabbit's first entry sets it walking.
#include "platform/registry.h"

namespace sh {

class makemonster1activescript : public Behaviour {
public:
    Object* monster1 = nullptr;

private:
    bool onetime = true;

public:
    void onTriggerEnter(const Contact& c) override;

    static void describe(Describe<makemonster1activescript>& d);
};

}  // namespace sh
