#pragma once
// A turn zone at one end of a sprinting monster's path: mirrors any enemy that
// enters and slows the sprinter back to walking.
#include "platform/registry.h"

namespace sh {

class enemyconvert : public Behaviour {
public:
    Object* monster4 = nullptr;

    void onTriggerEnter(const Contact& c) override;
    void onTriggerExit(const Contact& c) override;

    static void describe(Describe<enemyconvert>& d);

private:
    void walkAgain();
};

}  // namespace sh
