#pragma once
// Reveals two prepared objects once each: `aa` when the rabbit first enters
// the trigger area, `bb` when the rabbit first carries a carrot.
#include "platform/registry.h"

class makeactive : public sh::Behaviour {
public:
    sh::Object* aa = nullptr;
    sh::Object* bb = nullptr;

private:
    bool onetime = true;

public:
    sh::Object* tavsan = nullptr;

private:
    bool onetime2 = true;

public:
    void update() override;
    void onTriggerEnter(const sh::Contact& c) override;

    static void describe(sh::Describe<makeactive>& d);
};
