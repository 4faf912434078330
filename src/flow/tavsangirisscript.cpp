/*
 * Drives the story rabbit by its ground contacts: a landing flips the hop style and pushes the
 * body, and the frame step turns the resulting vertical speed into animator bools. jump1 links the
 * two, choosing which pair of rise and fall poses is used. Once `idle` is set from outside,
 * landings give no more push, and the resting pose is held while idlebool says the ground is
 * touched.
 */
#include "flow/tavsangirisscript.h"

#include <iterator>

#include "common/names.h"
#include "common/sound.h"

namespace {
constexpr float kOopsAfter = 16.5f;
constexpr float kMoving = 0.01f;  // vertical speeds within this leave the animation alone
// The bools the update sets every frame, in the order setBools clears them, then "idle".
constexpr const char* kPoseNames[] = {"down", "down2", "jump", "jump2", "idle"};
constexpr int kIdle = 4;
// With a physics step of 0.02 s the push is (120, 200).
constexpr float kHopX = 6000, kHopY = 10000;  // times the physics step
}  // namespace

void tavsangirisscript::onStart() {
    oops = game().loadSound("oops");
    audioSource = object().audio();
    animator = object().animator();
    // Slot i belongs to name i, so the order of kPoseNames, the array in setBools and kIdle must
    // change together.
    if (animator)
        for (std::size_t i = 0; i < std::size(kPoseNames); ++i) poseParams[i] = animator->param(kPoseNames[i]);
    fizik = object().body();
}

// The arguments come as jump, jump2, down, down2, while the slots run down, down2, jump, jump2.
// "idle" is not touched here.
void tavsangirisscript::setBools(bool jump, bool jump2, bool down, bool down2) {
    if (!animator) return;
    // Cleared first, then the one that is set, as the states expect.
    const bool on[] = {down, down2, jump, jump2};
    for (int i = 0; i < 4; ++i)
        if (!on[i]) animator->setBool(poseParams[i], false);
    for (int i = 0; i < 4; ++i)
        if (on[i]) animator->setBool(poseParams[i], true);
}

void tavsangirisscript::update() {
    time += game().time().deltaTime();
    if (time > kOopsAfter && onetime) {
        onetime = false;
        sh::playEffect(game(), audioSource, oops);
    }

    // Between -0.01 and 0.01, as at the top of a hop, the last pose stays.
    const float vy = fizik ? fizik->velocity().y : 0;
    if (vy > kMoving) {
        if (jump1) setBools(true, false, false, false);
        else setBools(false, true, false, false);
    } else if (vy < -kMoving) {
        if (jump1) setBools(false, false, true, false);
        else setBools(false, false, false, true);
    }
    // Comes after the speed checks so that it overrides a pose they set in the same frame.
    if (idle && idlebool) {
        setBools(false, false, false, false);
        if (animator) animator->setBool(poseParams[kIdle], true);
    }
}

void tavsangirisscript::onContactBegin(const sh::Contact& c) {
    if (c.otherTag() != sh::tags::Ground) return;
    if (!idle) {
        // Flipped before the push: starting from false, the first landing gives true, so that hop
        // uses "jump" and "down", the next "jump2" and "down2".
        jump1 = !jump1;
        const float d = game().time().fixedDeltaTime();
        if (fizik) fizik->addForce({kHopX * d, kHopY * d});
        if (audioSource && sh::soundOn(game())) audioSource->play();  // the hop sound: the source's own clip
    }
    idlebool = true;
}

void tavsangirisscript::onContactEnd(const sh::Contact& c) {
    if (c.otherTag() == sh::tags::Ground) idlebool = false;
}

void tavsangirisscript::describe(sh::Describe<tavsangirisscript>& d) {
    d.priv("fizik", &tavsangirisscript::fizik)
        .priv("animator", &tavsangirisscript::animator)
        .pub("idle", &tavsangirisscript::idle)
        .priv("idlebool", &tavsangirisscript::idlebool)
        .priv("jump1", &tavsangirisscript::jump1)
        .priv("onetime", &tavsangirisscript::onetime)
        .priv("audioSource", &tavsangirisscript::audioSource)
        .priv("oops", &tavsangirisscript::oops)
        .priv("time", &tavsangirisscript::time)
        .needsOwnTag(sh::tags::Player)
        .needsComponents({sh::Part::Body, sh::Part::Collider, sh::Part::Animator, sh::Part::AudioClip})
        .needsAnimatorParams({"idle", "jump", "jump2", "down", "down2"}, sh::Param::Bool).needsSounds({"oops"});
}

static sh::Registered<tavsangirisscript> registered("tavsangirisscript");
