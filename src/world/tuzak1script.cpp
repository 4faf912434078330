/*
 * Turns both parts in the fixed step by rate times duration, so a 0.02 s step gives -2 and -4
 * degrees; a null part is skipped.
 */
#include "world/tuzak1script.h"

void tuzak1script::fixedUpdate() {
    const float step = game().time().fixedDeltaTime();
    if (zincir) zincir->rotateZ(-100 * step);
    if (tuzakyeri) tuzakyeri->rotateZ(-200 * step);
}

void tuzak1script::describe(sh::Describe<tuzak1script>& d) {
    d.pub("zincir", &tuzak1script::zincir).pub("tuzakyeri", &tuzak1script::tuzakyeri)
        .needsFields({"zincir", "tuzakyeri"});
}

static sh::Registered<tuzak1script> registered("tuzak1script");
