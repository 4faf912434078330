#pragma once
// A camera stop zone: once the rabbit enters it, the camera and the
// background stay where they are for the rest of the scene.
#include "platform/registry.h"

class kameradurdur : public sh::Behaviour {
public:
    void onStart() override;
    void onTriggerEnter(const sh::Contact& c) override;

    static void describe(sh::Describe<kameradurdur>& d);
};
