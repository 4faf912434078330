#pragma once
// Mirrors the text of another text widget into its own, every frame.
#include "platform/registry.h"

class zamantakip : public sh::Behaviour {
public:
    sh::Object* textimiz = nullptr;  // the object whose text widget is mirrored

    void onStart() override;
    void update() override;

    static void describe(sh::Describe<zamantakip>& d);

private:
    void mirror();
};
