/*
 * Registers the class name with no fields, operations or scene needs.
 */
#include "player/kamerakontrolanim.h"

void kamerakontrolanim::describe(sh::Describe<kamerakontrolanim>&) {}

static sh::Registered<kamerakontrolanim> registered("kamerakontrolanim");
