/*
 * Clears the rabbit's cameraactive flag on entry; tavsankontrol::lateUpdate tests it before moving
 * the camera and background, so both stop together.
 */
#include "player/kameradurdur.h"

#include "common/names.h"
#include "player/tavsankontrol.h"

void kameradurdur::onStart() {
    // Monsters and thrown carrots never reach the zone.
    sh::Physics& p = game().physics();
    p.ignoreLayerCollision(sh::layers::LivingEnemies, sh::layers::CameraStops, true);
    p.ignoreLayerCollision(sh::layers::ThrownCarrots, sh::layers::CameraStops, true);
}

void kameradurdur::onTriggerEnter(const sh::Contact& c) {
    if (c.otherTag() != sh::tags::Player) return;
    // There is no exit handler, so leaving the zone does not set the flag again.
    if (auto* rabbit = c.other.get<tavsankontrol>()) rabbit->cameraactive = false;
}

void kameradurdur::describe(sh::Describe<kameradurdur>& d) {
    d.hearsTriggersFrom({sh::tags::Player}).needsComponents({sh::Part::TriggerArea}).needsOwnLayer(sh::layers::CameraStops);
}

static sh::Registered<kameradurdur> registered("kameradurdur");
