/*
 * Copies another object's text on start and in each frame, writing only when the two differ; if
 * either text widget is missing, nothing is changed.
 */
#include "flow/zamantakip.h"

void zamantakip::onStart() { mirror(); }

void zamantakip::update() { mirror(); }

void zamantakip::mirror() {
    sh::Text* own = object().text();
    sh::Text* source = textimiz ? textimiz->text() : nullptr;
    if (own && source && own->text() != source->text()) own->setText(source->text());
}

void zamantakip::describe(sh::Describe<zamantakip>& d) {
    d.pub("textimiz", &zamantakip::textimiz)
        .needsComponents({sh::Part::Text}).needsFields({"textimiz"});
}

static sh::Registered<zamantakip> registered("zamantakip");
