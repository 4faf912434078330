#pragma once
// The title of a level scene, "LEVEL n", on the text widget it sits on; the
// same in every language.
#include "platform/registry.h"

class levelscript : public sh::Behaviour {
public:
    void onStart() override;

    static void describe(sh::Describe<levelscript>& d);
};
