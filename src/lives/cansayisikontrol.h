#pragma once
// The lives counter on a text widget: regenerates lives, shows the count and
// offers the restart control, or the watch-advert control at zero lives.
#include "platform/registry.h"

class cansayisikontrol : public sh::Behaviour {
public:
    sh::Object* restart = nullptr;  // shown while at least one life is left
    sh::Object* ads = nullptr;      // the watch-advert control, shown at zero lives

    void onStart() override;
    void update() override;

    static void describe(sh::Describe<cansayisikontrol>& d);

private:
    /// One regeneration step, showing the count read before it.
    void step();
};
