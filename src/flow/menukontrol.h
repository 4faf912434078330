#pragma once
// The controller of the intro story scene, played before level 1 (scene 91):
// moves on by itself after its time, or at once by the skip button.
#include <optional>

#include "platform/registry.h"

class menukontrol : public sh::Behaviour {
public:
    float time = 0;  // seconds of game time since the scene started

private:
    bool onetime = true;  // the automatic move on has not happened yet

public:
    sh::Button* button = nullptr;  // the skip button

    void update() override;

    /// The skip button.
    void skip();

    static void describe(sh::Describe<menukontrol>& d);

private:
    std::optional<int> next() const;
};
