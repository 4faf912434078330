/*
 * Matches the two page objects to the state name of the animator on this object, once on start and
 * again late in each frame. A state name equal to neither setting hides both pages.
 */
#include "flow/sayfakontrol.h"

void sayfakontrol::onStart() { follow(); }

// After the animators have taken this frame's transitions.
void sayfakontrol::lateUpdate() { follow(); }

void sayfakontrol::follow() {
    const sh::Animator* a = object().animator();
    if (!a) return;
    const std::string_view state = a->state();
    auto show = [](sh::Object* page, bool on) {
        // Compares first, so a page that is already right is not switched again every frame.
        if (page && page->activeSelf() != on) page->setActive(on);
    };
    show(yazsayfasi, state == yazdurumu);
    show(sonbaharsayfasi, state == sonbahardurumu);
}

void sayfakontrol::describe(sh::Describe<sayfakontrol>& d) {
    d.pub("yazsayfasi", &sayfakontrol::yazsayfasi)
        .pub("sonbaharsayfasi", &sayfakontrol::sonbaharsayfasi)
        .pub("yazdurumu", &sayfakontrol::yazdurumu)
        .pub("sonbahardurumu", &sayfakontrol::sonbahardurumu)
        .needsComponents({sh::Part::Animator}).needsFields({"yazsayfasi", "sonbaharsayfasi"});
}

static sh::Registered<sayfakontrol> registered("sayfakontrol");
