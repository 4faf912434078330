/*
 * Zeroes the rabbit's velocity once, as the contact begins; nothing here holds it while the touch
 * lasts.
 */
#include "world/yerkontrol.h"

#include "common/names.h"

void yerkontrol::onContactBegin(const sh::Contact& c) {
    if (c.otherTag() == sh::tags::Player && c.otherBody) c.otherBody->setVelocity({0, 0});
}

void yerkontrol::describe(sh::Describe<yerkontrol>& d) {
    d.needsComponents({sh::Part::Collider});
}

static sh::Registered<yerkontrol> registered("yerkontrol");
