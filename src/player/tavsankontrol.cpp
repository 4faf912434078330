/*
 * Drives the rabbit: a held charge becomes a jump, throws spawn carrots, and contacts decide
 * footing and death. update reads the flags that buttons and contacts set, and hands a released
 * jump through onetime and timeinterval to fixedUpdate, which applies the force. An enemy contact
 * sets dead, on which the next update runs deathSequence once and skips the rest. jumpactiveornot,
 * the footing flag, gates charging, turning and the choice of pose. onStart must run first, since
 * it stores the offsets and handles the other methods use.
 */
#include "player/tavsankontrol.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>

#include "common/names.h"
#include "common/sound.h"
#include "lives/lives_ledger.h"
#include "lives/yodo.h"

namespace {

// The strength formula in update, held seconds * 0.25 * 3, reaches its cap of 1.0 at 1 / 0.75 =
// 1.3333 s, so a full gauge means full strength.
constexpr float kFullGauge = 1.3333334f;  // seconds of charge that fill the gauge
constexpr float kThrowCooldown = 0.6f;
constexpr float kCameraFollow = 0.6f;  // share of the remaining distance closed each frame
constexpr float kStill = 0.1f;         // speeds below this count as standing still
constexpr float kFailedPanelDelay = 0.8f;  // game seconds from the death to the failed panel

// The ten standing, rising and falling bools, right-facing then left-facing
// (tavsankontrol::Pose numbers them).
constexpr const char* kPoseBools[] = {"idle", "jump", "jump2", "down", "down2",
                                      "idlesol", "jumpsol", "jump2sol", "downsol", "down2sol"};
// Ten names make kLeft 5: selectAnimation finds the left-facing twin of a pose five places on.
static_assert(std::size(kPoseBools) == 2 * tavsankontrol::kLeft);
// The same ten in the order the death clears them.
constexpr const char* kDeathClearOrder[] = {"idlesol", "downsol", "down2sol", "jump2sol", "jumpsol",
                                            "idle",    "down",    "down2",    "jump2",    "jump"};

}  // namespace

void tavsankontrol::onStart() {
    sh::Game& g = game();
    // A level always begins running, whatever the scene before left.
    g.time().setTimeScale(1);
    collect = g.loadSound("collect");
    throwSound = g.loadSound("throwSound");
    jumpSound = g.loadSound("jumpSound");
    starSound = g.loadSound("starSound");
    audioSource = object().audio();
    sh::Physics& p = g.physics();
    p.ignoreLayerCollision(sh::layers::LivingEnemies, sh::layers::DeadBodies, true);
    p.ignoreLayerCollision(sh::layers::LivingRabbit, sh::layers::DeadBodies, true);
    p.ignoreLayerCollision(sh::layers::ThrownCarrots, sh::layers::LivingRabbit, true);
    // The layer matrix is global, so this pair is switched on outright instead of relying on its
    // current state: without it no enemy contact would set dead.
    p.ignoreLayerCollision(sh::layers::LivingEnemies, sh::layers::LivingRabbit, false);
    animator = object().animator();
    if (animator)
        for (std::size_t i = 0; i < std::size(kPoseBools); ++i) poseParams[i] = animator->param(kPoseBools[i]);
    kamera = g.findWithTag(sh::tags::MainCamera);
    // The offsets are taken once from the scene's layout; the follow methods later add them to the
    // rabbit's current position.
    const sh::Vec3 here = object().position();
    if (ziplamayeri) ziplamayeriIlkPos = ziplamayeri->position() - here;
    if (kamera) kameraIlkPos = kamera->position() - here;
    if (arkaplan) arkaplanIlkPos = arkaplan->position() - here;
    fizik = object().body();
}

void tavsankontrol::update() {
    sh::Game& g = game();
    const float dt = g.time().deltaTime();
    sh::Input& in = g.input();

    // 1. A dead rabbit does nothing but keep the gauge hidden.
    if (dead) {
        if (ziplamayeri) ziplamayeri->setActive(false);
        if (deadonetime) deathSequence();
        return;
    }

    // 2. Keyboard throw: needs only the cooldown, not a carrot.
    if (in.keyDown("E") && havucactive) {
        if (animator) animator->setTrigger("attack");
        start(havucat());
        havucactive = false;
    }
    // Both ways of throwing share this cooldown. It needs strictly more than 0.6 s of scaled time,
    // so with frames of 0.25 s it ends on the third, at 0.75 s.
    if (!havucactive) {
        havuctime += dt;
        if (havuctime > kThrowCooldown) {
            havucactive = true;
            havuctime = 0;
        }
    }

    // 3. A charge starts only in the frame the pointer goes down on ground.
    if (sicrama1 && in.pointerDown() && jumpactiveornot) {
        first = true;
        starttime = g.time().gameTime();
    } else if (!jumpactiveornot) {
        // Losing the ground cancels a charge: the rabbit must land and the pointer go down again
        // before a new one starts.
        starttime = 0;
        first = false;
    }

    // 4. The gauge fills while charging.
    if (first && jumpactiveornot) {
        if (ziplamayeri) ziplamayeri->setActive(true);
        ziplamaTime = std::min(ziplamaTime + dt, kFullGauge);
        if (ziplamamiktari) ziplamamiktari->setLocalScale({ziplamaTime * 57.14286f * 0.25f * 3.0f, 0.75f, 0.0f});
    } else {
        resetGauge();
    }

    // 5. Release: the strength grows with the game time held.
    if (sicrama2 && in.pointerUp() && first && jumpactiveornot) {
        onetime = true;
        first = false;
        finishtime = g.time().gameTime();
        // Holding for 1 s gives 0.75; under about 0.27 s the floor of 0.2 applies, and from 1.33 s
        // on the cap of 1.0.
        timeinterval = std::clamp((finishtime - starttime) * 0.25f * 3.0f, 0.2f, 1.0f);
        resetGauge();
        sicrama2 = false;
    }

    // 6, 7.
    ziplamaYeriControll();
    animasyonkontrol();
}

// Applies the jump queued by update once: onetime is cleared first, so further physics steps add
// no second force.
void tavsankontrol::fixedUpdate() {
    if (!onetime) return;
    onetime = false;
    sh::playEffect(game(), audioSource, jumpSound);
    const float facing = object().localScale().x;
    // At strength 0.75 facing right the force is (0.75 * 500 * 1.5, 0.75 * 812.5 * 1.5) = (562.5,
    // 914.06); a facing of -1 turns x negative.
    const sh::Vec2 force = sh::Vec2{timeinterval * ((facing * 400.0f) * 1.25f), timeinterval * 812.5f} * 1.5f;
    if (fizik) fizik->addForce(force);
    // Flipping on each jump makes animasyonkontrol alternate between the two sets of rising and
    // falling poses.
    jump1 = !jump1;
    starttime = 0;
    finishtime = 0;
    timeinterval = 0;
}

void tavsankontrol::lateUpdate() {
    if (!cameraactive) return;
    const sh::Vec3 here = object().position();
    arkaplanSonPos = arkaplanIlkPos + here;
    kameraKontrol();
    if (arkaplan) arkaplan->setPosition(sh::lerp(arkaplan->position(), arkaplanSonPos, kCameraFollow));
}

// Each frame leaves 0.4 of the gap: 10 units become 4, then 1.6. The share is not scaled by the
// frame time, so the following speed depends on the frame rate.
void tavsankontrol::kameraKontrol() {
    kameraSonPos = kameraIlkPos + object().position();
    if (kamera) kamera->setPosition(sh::lerp(kamera->position(), kameraSonPos, kCameraFollow));
}

void tavsankontrol::ziplamaYeriControll() {
    ziplamayeriSonPos = ziplamayeriIlkPos + object().position();
    if (ziplamayeri) ziplamayeri->setPosition(ziplamayeriSonPos);
}

void tavsankontrol::onContactBegin(const sh::Contact& c) {
    const std::string& tag = c.otherTag();
    if (tag == sh::tags::Ground) {
        // The rabbit stops dead where it lands, sideways too.
        if (fizik) fizik->setVelocity({0, 0});
        jumpactiveornot = true;
    } else if (tag == sh::tags::Platform) {
        jumpactiveornot = true;
        object().setParent(&c.other);  // rides along
    } else if (tag == sh::tags::Enemy) {
        // Every such contact, also after death: the sound and the layer; the
        // once-only part waits for the next every-frame step.
        sh::Game& g = game();
        if (sh::soundOn(g) && audioSource) audioSource->playOneShot(g.loadSound("fail"));
        // onStart made this layer ignore living enemies, so the dead rabbit passes through them
        // from the next step.
        object().setLayer(sh::layers::DeadBodies);
        dead = true;
    }
}

void tavsankontrol::onContactEnd(const sh::Contact& c) {
    const std::string& tag = c.otherTag();
    if (tag == sh::tags::Ground) {
        jumpactiveornot = false;
    } else if (tag == sh::tags::Platform) {
        jumpactiveornot = false;
        object().setParent(nullptr);
    }
}

void tavsankontrol::sicramakontrol1() { sicrama1 = true; }

// Swaps the two permissions: sicramakontrol1 lets a charge begin, this one lets it be released.
// sicrama2 then stays set until update spends it on a jump.
void tavsankontrol::sicrsmskontrol2() {
    sicrama1 = false;
    sicrama2 = true;
}

// Turns the rabbit by writing an x scale of exactly 1 or -1, which facingRight compares for
// equality; in the air the facing stays.
void tavsankontrol::yonkontrol() {
    if (dead) return;
    const float sx = object().localScale().x;
    if (sx == 1 && jumpactiveornot)
        object().setLocalScale({-1, 1, 1});
    else if (sx == -1 && jumpactiveornot)
        object().setLocalScale({1, 1, 1});
    selectAnimation(Idle, facingRight());
}

// Unlike the key throw in update, this one costs a carrot. The count drops at once, but the carrot
// appears only after havucat's wind-up.
void tavsankontrol::atakkontrol() {
    if (havucsayisi < 1 || !havucactive || dead) return;
    sh::playEffect(game(), audioSource, throwSound);
    --havucsayisi;
    if (text) text->setText(std::to_string(havucsayisi));
    if (animator) animator->setTrigger(facingRight() ? "attack" : "attacksol");
    start(havucat());
    havucactive = false;
}

sh::Routine tavsankontrol::havucat() {
    co_await sh::seconds(0.3f);
    // Place and facing are those of this moment, after the wind-up.
    if (!havuc) co_return;
    const sh::Vec3 here = object().position();
    const float facing = object().localScale().x;
    // The carrot starts 1.38 units ahead: at x = 2 with a facing of -1 it appears at 0.62.
    game().instantiate(*havuc, {here.x + facing * 1.38f, here.y, 0}, 0);
}

void tavsankontrol::deathSequence() {
    deadonetime = false;
    const float sx = object().localScale().x;
    if (animator) {
        // No pose is set again after this clearing: update returns early and yonkontrol refuses
        // while dead.
        for (const char* b : kDeathClearOrder) animator->setBool(b, false);
        animator->setTrigger(sx > 0 ? "dead" : "deadsol");
    }
    cansayisikontrolfunction();
    if (button) button->setInteractable(false);
    start(failedPlace());
}

void tavsankontrol::cansayisikontrolfunction() { sh::lives::spendLife(game()); }

sh::Routine tavsankontrol::failedPlace() {
    co_await sh::seconds(kFailedPanelDelay);
    sh::Game& g = game();
    if (failed) failed->setActive(true);
    if (sh::Object* place = g.find(sh::names::AdvertPlace))
        if (auto* ads = place->get<yodo>()) ads->ShowAds();
    // The freeze comes last because the wait above counts game time, which stands still at time
    // scale 0. The scale outlives the scene, so onStart sets it back to 1.
    g.time().setTimeScale(0);
}

// Airborne speeds from -0.1 to 0.1 match no branch, so the last pose is kept: at the top of a jump
// the rising pose holds until v.y falls below -0.1.
void tavsankontrol::animasyonkontrol() {
    if (!fizik) return;
    const sh::Vec2 v = fizik->velocity();
    const bool right = facingRight();
    if (!jumpactiveornot && v.y > kStill) {
        if (jump1)
            selectAnimation(Jump, right);
        else
            selectAnimation(Jump2, right);
    } else if (!jumpactiveornot && v.y < -kStill) {
        if (jump1)
            selectAnimation(Down, right);
        else
            selectAnimation(Down2, right);
    } else if (jumpactiveornot && std::fabs(v.x) < kStill && std::fabs(v.y) < kStill) {
        selectAnimation(Idle, right);
    }
}

void tavsankontrol::selectAnimation(Pose pose, bool right) {
    if (!animator) return;
    // Jump2 facing left is 2 + 5 = 7, jump2sol. The other nine are cleared before it is set, so
    // two poses are never on together.
    const int chosen = pose + (right ? 0 : kLeft);
    for (int i = 0; i < 2 * kLeft; ++i)
        if (i != chosen) animator->setBool(poseParams[i], false);
    animator->setBool(poseParams[chosen], true);
}

// Runs in every living frame without a charge, not just after a release, so a charge cut short
// also empties and hides the gauge.
void tavsankontrol::resetGauge() {
    if (ziplamamiktari) ziplamamiktari->setLocalScale({0, 0.75f, 1});
    if (ziplamayeri) ziplamayeri->setActive(false);
    ziplamaTime = 0;
}

bool tavsankontrol::facingRight() const { return object().localScale().x == 1; }

void tavsankontrol::describe(sh::Describe<tavsankontrol>& d) {
    // Scene files, buttons and scenarios use these strings, so a renamed member must keep its
    // string here, sicrsmskontrol2 included. The four sound fields are public, but onStart assigns
    // them itself.
    d.priv("fizik", &tavsankontrol::fizik)
        .pub("havucsayisi", &tavsankontrol::havucsayisi)
        .pub("starsayisi", &tavsankontrol::starsayisi)
        .priv("ziplamaTime", &tavsankontrol::ziplamaTime)
        .priv("starttime", &tavsankontrol::starttime)
        .priv("finishtime", &tavsankontrol::finishtime)
        .priv("timeinterval", &tavsankontrol::timeinterval)
        .priv("havuctime", &tavsankontrol::havuctime)
        .priv("jump1", &tavsankontrol::jump1)
        .priv("sicrama1", &tavsankontrol::sicrama1)
        .priv("sicrama2", &tavsankontrol::sicrama2)
        .priv("havucactive", &tavsankontrol::havucactive)
        .priv("deadonetime", &tavsankontrol::deadonetime)
        .pub("dead", &tavsankontrol::dead)
        .pub("onetime", &tavsankontrol::onetime)
        .pub("first", &tavsankontrol::first)
        .pub("jumpactiveornot", &tavsankontrol::jumpactiveornot)
        .pub("cameraactive", &tavsankontrol::cameraactive)
        .priv("kameraSonPos", &tavsankontrol::kameraSonPos)
        .priv("kameraIlkPos", &tavsankontrol::kameraIlkPos)
        .priv("ziplamayeriIlkPos", &tavsankontrol::ziplamayeriIlkPos)
        .priv("ziplamayeriSonPos", &tavsankontrol::ziplamayeriSonPos)
        .priv("arkaplanIlkPos", &tavsankontrol::arkaplanIlkPos)
        .priv("arkaplanSonPos", &tavsankontrol::arkaplanSonPos)
        .priv("kamera", &tavsankontrol::kamera)
        .pub("arkaplan", &tavsankontrol::arkaplan)
        .pub("ziplamayeri", &tavsankontrol::ziplamayeri)
        .pub("ziplamamiktari", &tavsankontrol::ziplamamiktari)
        .pub("havuc", &tavsankontrol::havuc)
        .pub("failed", &tavsankontrol::failed)
        .priv("animator", &tavsankontrol::animator)
        .priv("audioSource", &tavsankontrol::audioSource)
        .pub("jumpSound", &tavsankontrol::jumpSound)
        .pub("throwSound", &tavsankontrol::throwSound)
        .pub("collect", &tavsankontrol::collect)
        .pub("starSound", &tavsankontrol::starSound)
        .pub("button", &tavsankontrol::button)
        .pub("text", &tavsankontrol::text)
        .op("sicramakontrol1", &tavsankontrol::sicramakontrol1)
        .op("sicrsmskontrol2", &tavsankontrol::sicrsmskontrol2)
        .op("yonkontrol", &tavsankontrol::yonkontrol)
        .op("atakkontrol", &tavsankontrol::atakkontrol)
        .needsOwnTag(sh::tags::Player).needsOwnLayer(sh::layers::LivingRabbit)
        .needsComponents({sh::Part::Body, sh::Part::CapsuleCollider, sh::Part::Animator, sh::Part::Audio})
        .needsAnimatorParams({"idle", "jump", "jump2", "down", "down2", "idlesol", "jumpsol",
                              "jump2sol", "downsol", "down2sol"}, sh::Param::Bool)
        .needsAnimatorParams({"attack", "attacksol", "dead", "deadsol"}, sh::Param::Trigger)
        .needsFields({"arkaplan", "ziplamayeri", "ziplamamiktari", "havuc", "failed", "button", "text"})
        .needsTag(sh::tags::MainCamera).needsObject(sh::names::AdvertPlace, "yodo")
        .needsSounds({"collect", "throwSound", "jumpSound", "starSound", "fail"});
}

static sh::Registered<tavsankontrol> registered("tavsankontrol");
