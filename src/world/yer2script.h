#pragma once
// A platform that rises while the rabbit stands on it, for 10 s of riding in all.
#include "platform/registry.h"

class yer2script : public sh::Behaviour {
public:
    void onStart() override;
    void fixedUpdate() override;
    void onContactStay(const sh::Contact& c) override;
    void onContactEnd(const sh::Contact& c) override;

    static void describe(sh::Describe<yer2script>& d);

private:
    float time = 0;
    bool active = false;
    sh::Body* fizik = nullptr;
};
