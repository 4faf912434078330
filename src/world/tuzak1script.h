#pragma once
// A rotating trap: the chain turns at 100 and the trap body at 200 degrees
// per second, clockwise.
#include "platform/registry.h"

class tuzak1script : public sh::Behaviour {
public:
    sh::Object* zincir = nullptr;
    sh::Object* tuzakyeri = nullptr;

    void fixedUpdate() override;

    static void describe(sh::Describe<tuzak1script>& d);
};
