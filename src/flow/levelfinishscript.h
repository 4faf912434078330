#pragma once
// The finish place of a level (the object named "finishplace"): the rabbit's
// arrival freezes the level, requests an interstitial, saves the progress and
// shows the level-completed panel for the stars won.
#include "platform/registry.h"

class levelfinishscript : public sh::Behaviour {
public:
    sh::Object* yildiz0 = nullptr;  // level-completed panels for 0 to 3 stars
    sh::Object* yildiz1 = nullptr;
    sh::Object* yildiz2 = nullptr;
    sh::Object* yildiz3 = nullptr;
    bool bolumbitti = false;  // the rabbit has reached the finish; read by the in-level menu

    void onTriggerEnter(const sh::Contact& c) override;

    static void describe(sh::Describe<levelfinishscript>& d);
};
