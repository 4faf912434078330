#pragma once
// The sprinting monster's attack zone: while the rabbit stays in it, the
// monster sprints.
#include "platform/registry.h"

namespace sh {

class monster4attackactivescript : public Behaviour {
public:
    Object* monster4 = nullptr;

    void onTriggerStay(const Contact& c) override;

    static void describe(Describe<monster4attackactivescript>& d);
};

}  // namespace sh
