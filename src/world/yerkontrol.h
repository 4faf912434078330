#pragma once
// A stopper: the rabbit's body stops dead when it touches the piece.
#include "platform/registry.h"

class yerkontrol : public sh::Behaviour {
public:
    void onContactBegin(const sh::Contact& c) override;

    static void describe(sh::Describe<yerkontrol>& d);
};
