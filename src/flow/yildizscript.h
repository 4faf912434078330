#pragma once
// A star pickup of a level: the rabbit's touch raises the attempt's star count,
// advances the star indicator and removes the star.
#include "platform/registry.h"

class yildizscript : public sh::Behaviour {
public:
    void onTriggerEnter(const sh::Contact& c) override;

    static void describe(sh::Describe<yildizscript>& d);
};
