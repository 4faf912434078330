/*
 * Adds up game time each frame and plays two clips, loaded on start, through the object's own
 * audio source as time passes two marks.
 */
#include "flow/soundkontrol.h"

#include "common/sound.h"

void soundkontrol::onStart() {
    startfinish = game().loadSound("startfinish");
    cartoonEating = game().loadSound("cartoonEating");
    audioSource = object().audio();
}

void soundkontrol::update() {
    time += game().time().deltaTime();
    // One frame fires at most one step: if a long frame carries time from 9 to 21, the eating
    // sound plays now and the closing sound in the next frame.
    if (time > 9.2f && onetime) {
        onetime = false;
        sh::playEffect(game(), audioSource, cartoonEating);
    } else if (time > 20.0f && onetime2) {
        onetime2 = false;
        sh::playEffect(game(), audioSource, startfinish);
    }
}

void soundkontrol::describe(sh::Describe<soundkontrol>& d) {
    d.priv("onetime", &soundkontrol::onetime)
        .priv("onetime2", &soundkontrol::onetime2)
        .pub("time", &soundkontrol::time)
        .priv("cartoonEating", &soundkontrol::cartoonEating)
        .priv("startfinish", &soundkontrol::startfinish)
        .priv("audioSource", &soundkontrol::audioSource)
        .needsComponents({sh::Part::Audio}).needsSounds({"startfinish", "cartoonEating"});
}

static sh::Registered<soundkontrol> registered("soundkontrol");
