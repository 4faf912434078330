#pragma once
// The rock thrower's attack zone: arms the thrower while the rabbit is inside.
#include "platform/registry.h"

namespace sh {

class Monster3attackscript : public Behaviour {
public:
    Object* monster3script = nullptr;

    void onTriggerEnter(const Contact& c) override;
    void onTriggerExit(const Contact& c) override;

    static void describe(Describe<Monster3attackscript>& d);

private:
    void arm(bool on);
};

}  // namespace sh
