/*
 * Plays a fixed sequence of sound effects from a table of times. onStart() loads the clips and
 * fetches the audio source, then update() adds up the scaled frame time and fires at most one due
 * row per frame. Each row is tied to a member flag that keeps it from firing twice.
 */
#include "flow/finalscript.h"

#include "common/sound.h"

void finalscript::onStart() {
    audioSource = object().audio();
    finishstart = game().loadSound("finishstart");
    hit = game().loadSound("hit");
    laugh = game().loadSound("laugh");
    jumpSound = game().loadSound("jumpSound");
    ring = game().loadSound("ring");
}

void finalscript::update() {
    time += game().time().deltaTime();
    // The flag is a reference to the member, so clearing it through a const Row still lasts beyond
    // this frame, although the table is rebuilt every time.
    struct Row {
        float after;
        bool& flag;
        const sh::SoundClip& clip;
    };
    // Tried in order; the first due row fires, and only it, this frame.
    const Row rows[] = {{0.0f, onetime0, finishstart}, {4.0f, onetime1, hit},   {5.0f, onetime2, hit},
                        {10.0f, onetime3, ring},       {14.5f, onetime5, laugh}, {16.8f, onetime6, jumpSound}};
    for (const Row& r : rows) {
        // If a slow frame jumps from 3.9 to 5.2, both hit rows are due: the 4.0 row fires now and
        // the 5.0 row on the next frame.
        if (time > r.after && r.flag) {
            r.flag = false;
            // A step silenced by the sound switch is not played later.
            sh::playEffect(game(), audioSource, r.clip);
            return;
        }
    }
}

void finalscript::describe(sh::Describe<finalscript>& d) {
    d.priv("laugh", &finalscript::laugh)
        .priv("jumpSound", &finalscript::jumpSound)
        .priv("ring", &finalscript::ring)
        .priv("hit", &finalscript::hit)
        .priv("finishstart", &finalscript::finishstart)
        .priv("audioSource", &finalscript::audioSource)
        .priv("onetime0", &finalscript::onetime0)
        .priv("onetime1", &finalscript::onetime1)
        .priv("onetime2", &finalscript::onetime2)
        .priv("onetime3", &finalscript::onetime3)
        .priv("onetime5", &finalscript::onetime5)
        .priv("onetime6", &finalscript::onetime6)
        .priv("time", &finalscript::time)
        .needsComponents({sh::Part::Audio}).needsSounds({"finishstart", "hit", "laugh", "jumpSound", "ring"});
}

static sh::Registered<finalscript> registered("finalscript");
