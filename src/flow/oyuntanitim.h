#pragma once
// The tutorial hints of a level scene: three hint images dismissed by a touch;
// the second comes back once if the rabbit faces left a second after it went.
#include "platform/registry.h"

class oyuntanitim : public sh::Behaviour {
public:
    sh::Image* image1 = nullptr;
    sh::Image* image2 = nullptr;
    sh::Image* image3 = nullptr;

private:
    bool onetime1 = true;  // the second hint may still come back

public:
    /// The touch areas of the three hints.
    void touch1();
    void touch2();
    void touch3();

    static void describe(sh::Describe<oyuntanitim>& d);

private:
    sh::Routine startC();
};
