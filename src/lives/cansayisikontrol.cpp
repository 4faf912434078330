/*
 * Takes one regeneration step at start and one per frame, writing the count to the text on its own
 * object, then chooses the restart or advert control from the saved count.
 */
#include "lives/cansayisikontrol.h"

#include <string>

#include "lives/lives_ledger.h"
#include "lives/saved_keys.h"

void cansayisikontrol::onStart() { step(); }

void cansayisikontrol::update() {
    step();
    // Read again because step() may just have added a life: from 0 to 1 the controls swap now,
    // while the label shows 0 until the next frame.
    const int count = game().prefs().getInt(sh::keys::Lives);
    if (restart) restart->setActive(count != 0);
    if (ads) ads->setActive(count == 0);
}

void cansayisikontrol::step() {
    const sh::lives::Regeneration r = sh::lives::regenerationStep(game());
    sh::Text* label = object().text();
    if (label == nullptr) return;
    if (r.pending)
        label->setText(std::to_string(r.countBefore));
    else if (r.countBefore == sh::keys::MaxLives)
        label->setText(std::to_string(sh::keys::MaxLives));
}

void cansayisikontrol::describe(sh::Describe<cansayisikontrol>& d) {
    d.pub("restart", &cansayisikontrol::restart).pub("ads", &cansayisikontrol::ads)
        .needsComponents({sh::Part::Text}).needsFields({"restart", "ads"});
}

static sh::Registered<cansayisikontrol> registered("cansayisikontrol");
