#pragma once
// Reveals two prepared objects once each: `aa` when the rabbit first enters
// the trigger area, `bb` when the rabbit first carries a carrot.
#include "platform/registry.h"

class tavsankontrol;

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
    // The rabbit's behaviour, found once per `tavsan` rather than every frame.
    sh::Object* rabbitOf = nullptr;
    const tavsankontrol* rabbit = nullptr;

public:
    void update() override;
    void onTriggerEnter(const sh::Contact& c) override;

    static void describe(sh::Describe<makeactive>& d);
};
