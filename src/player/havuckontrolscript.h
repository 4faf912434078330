#pragma once
// A thrown carrot: flies straight ahead, spinning, until it hits something,
// then drops and is cleared away.
#include "platform/registry.h"

class havuckontrolscript : public sh::Behaviour {
public:
    void onStart() override;
    void update() override;
    void onContactBegin(const sh::Contact& c) override;

    static void describe(sh::Describe<havuckontrolscript>& d);

private:
    sh::Routine removeLater();

    sh::Body* fizik = nullptr;
    bool thereiscollision = false;
    bool onetime = true;
    sh::Object* tavsan = nullptr;
    float tavsanyonu = 0;
    float time2 = 0;
};
