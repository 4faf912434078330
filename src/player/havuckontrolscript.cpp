#include "player/havuckontrolscript.h"

#include "common/names.h"

namespace {
constexpr float kFlightSpeed = 20;
constexpr float kLifetime = 3.3f;  // seconds of flight without a hit
constexpr float kAfterHit = 3.0f;  // seconds it lies after its first hit
}  // namespace

void havuckontrolscript::onStart() {
    sh::Physics& p = game().physics();
    p.ignoreLayerCollision(sh::layers::ThrownCarrots, sh::layers::ThrownCarrots, true);
    p.ignoreLayerCollision(sh::layers::ThrownCarrots, sh::layers::DeadBodies, true);
    object().rotateZ(90);
    fizik = object().body();
    tavsan = game().find(sh::names::Rabbit);
    if (tavsan) tavsanyonu = tavsan->localScale().x;
    // A carrot thrown to the left is mirrored.
    object().setLocalScale({1, tavsanyonu, 0});
}

void havuckontrolscript::update() {
    if (thereiscollision) return;
    // One spin step per frame: it follows the frame rate and slows as the carrot nears level.
    const float qz = object().rotationQuat().z;
    object().rotateZ(-(tavsanyonu * qz));
    if (fizik) fizik->setVelocity({tavsanyonu * kFlightSpeed, 0});
    if (time2 < kLifetime)
        time2 += game().time().deltaTime();
    else
        game().destroy(object());
}

void havuckontrolscript::onContactBegin(const sh::Contact& c) {
    // Pass-through bodies: the next frame sets the flight velocity again.
    if (c.otherTag() == sh::tags::PassThrough) return;
    thereiscollision = true;
    if (fizik) {
        fizik->setVelocity({0, 0});
        fizik->setGravityScale(1);
    }
    if (onetime) {
        onetime = false;
        start(removeLater());
    }
}

sh::Routine havuckontrolscript::removeLater() {
    co_await sh::seconds(kAfterHit);
    game().destroy(object());
}

void havuckontrolscript::describe(sh::Describe<havuckontrolscript>& d) {
    d.priv("fizik", &havuckontrolscript::fizik)
        .priv("thereiscollision", &havuckontrolscript::thereiscollision)
        .priv("onetime", &havuckontrolscript::onetime)
        .priv("tavsan", &havuckontrolscript::tavsan)
        .priv("tavsanyonu", &havuckontrolscript::tavsanyonu)
        .priv("time2", &havuckontrolscript::time2)
        .needsOwnTag(sh::tags::Carrot).needsOwnLayer(sh::layers::ThrownCarrots)
        .needsComponents({sh::Part::Body, sh::Part::Collider})
        .needsObject(sh::names::Rabbit);
}

static sh::Registered<havuckontrolscript> registered("havuckontrolscript");
