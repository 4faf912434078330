#pragma once
// A thrown rock: flies level and spinning the way "monster3" faces until it
// touches something, then drops, harmless, and is removed 3 s later.
#include "platform/registry.h"

namespace sh {

class rockscript : public Behaviour {
    Body* fizik = nullptr;
    bool thereiscollision = false;
    bool onetime = true;
    Object* monster3 = nullptr;
    float monster3yonu = 0;

public:
    void onStart() override;
    void fixedUpdate() override;
    void onContactBegin(const Contact& c) override;

    static void describe(Describe<rockscript>& d);

private:
    Routine destroyrock();
};

}  // namespace sh
