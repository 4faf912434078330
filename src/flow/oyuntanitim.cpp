/*
 * Hides each of three hint images on its touch; touching the second also starts a routine that may
 * bring that image back a second later. The runs of that routine share onetime1, so the first to
 * finish its wait settles the matter.
 */
#include "flow/oyuntanitim.h"

#include "common/names.h"

namespace {
void show(sh::Image* i, bool on) {
    if (i) i->object().setActive(on);
}
}  // namespace

void oyuntanitim::touch1() { show(image1, false); }

void oyuntanitim::touch2() {
    show(image2, false);
    start(startC());
}

void oyuntanitim::touch3() { show(image3, false); }

sh::Routine oyuntanitim::startC() {
    co_await sh::seconds(1);
    // A rabbit facing left has an x scale other than 1.
    sh::Object* rabbit = game().find(sh::names::Rabbit);
    // An x scale of -1 brings the hint back, 1 does not; the flag is then cleared either way.
    if (rabbit && rabbit->localScale().x != 1 && onetime1) show(image2, true);
    onetime1 = false;
}

void oyuntanitim::describe(sh::Describe<oyuntanitim>& d) {
    d.pub("image1", &oyuntanitim::image1)
        .pub("image2", &oyuntanitim::image2)
        .pub("image3", &oyuntanitim::image3)
        .priv("onetime1", &oyuntanitim::onetime1)
        .op("touch1", &oyuntanitim::touch1)
        .op("touch2", &oyuntanitim::touch2)
        .op("touch3", &oyuntanitim::touch3)
        .needsFields({"image1", "image2", "image3"}).needsObject(sh::names::Rabbit);
}

static sh::Registered<oyuntanitim> registered("oyuntanitim");
