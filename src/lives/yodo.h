#pragma once
// Interstitial adverts: a request is shown as soon as the SDK has one ready.
// Every level scene carries one on the object named "ReklamYeri".
#include "platform/registry.h"

class yodo : public sh::Behaviour {
public:
    bool onetime = false;  // an interstitial has been requested and not yet shown

    void onStart() override;
    void update() override;

    /// Requests one interstitial; several requests before it is shown give one.
    void ShowAds();

    static void describe(sh::Describe<yodo>& d);
};
