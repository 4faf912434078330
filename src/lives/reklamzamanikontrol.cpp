/*
 * Turns the result of each regeneration step into the count, the countdown and the panel around
 * it. Starting up walks through the counts 0 to 4 to catch up; after that each frame takes one
 * step. The panel is hidden only when the stock is full and the first slot is empty.
 */
#include "lives/reklamzamanikontrol.h"

#include <string>

#include "lives/lives_ledger.h"
#include "lives/saved_keys.h"

void reklamzamanikontrol::onStart() {
    // Catch-up: every stage that regenerates raises the count to the next
    // stage's, so all overdue lives come back in this one pass.
    for (int stage = 0; stage < sh::keys::MaxLives; ++stage) {
        // The count is read afresh because the previous stage may have raised it. With 2 lives and
        // two overdue, stages 2 and 3 each return one, and stage 4 shows the countdown of the
        // last.
        if (game().prefs().getInt(sh::keys::Lives) != stage) continue;
        const sh::lives::Regeneration r = sh::lives::regenerationStep(game());
        if (!r.pending) continue;
        showCount(r.countBefore);
        showPanel(true);
        if (!r.regenerated && canzamani) canzamani->setText(r.countdown);
    }
    // If stage 4 returned the fifth life, the display still says 4; this corrects it to 5.
    showFullStock();
}

void reklamzamanikontrol::update() {
    const sh::lives::Regeneration r = sh::lives::regenerationStep(game());
    if (!r.pending) {
        showFullStock();
        return;
    }
    showCount(r.countBefore);
    showPanel(true);
    // On a regeneration the countdown stays; the new count shows next frame.
    if (!r.regenerated && canzamani) canzamani->setText(r.countdown);
}

void reklamzamanikontrol::showFullStock() {
    sh::Preferences& prefs = game().prefs();
    if (prefs.getInt(sh::keys::Lives) != sh::keys::MaxLives || sh::lives::slotFilled(prefs, sh::keys::DeathSlot[0]))
        return;
    showCount(sh::keys::MaxLives);
    showPanel(false);
}

void reklamzamanikontrol::showCount(int count) {
    if (cansayisi) cansayisi->setText(std::to_string(count));
}

void reklamzamanikontrol::showPanel(bool on) {
    if (canzamaniyeri) canzamaniyeri->setActive(on);
}

void reklamzamanikontrol::describe(sh::Describe<reklamzamanikontrol>& d) {
    d.pub("canzamaniyeri", &reklamzamanikontrol::canzamaniyeri)
        .pub("canzamani", &reklamzamanikontrol::canzamani)
        .pub("cansayisi", &reklamzamanikontrol::cansayisi)
        .needsFields({"canzamaniyeri", "canzamani", "cansayisi"});
}

static sh::Registered<reklamzamanikontrol> registered("reklamzamanikontrol");
