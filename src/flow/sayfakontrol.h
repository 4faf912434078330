#pragma once
// The level-select screen's two pages follow its page animator: the summer
// page shows while the animator rests in the summer state, the autumn page in
// the autumn state, and neither while the map slides between them. The
// animator (the "sagadogru" and "soladogru" bools of levelkontrol) only turns
// the map picture; this puts the buttons of the page that is in view on it.
#include <string>

#include "platform/registry.h"

class sayfakontrol : public sh::Behaviour {
public:
    sh::Object* yazsayfasi = nullptr;       // the summer page: buttons, locks, stars
    sh::Object* sonbaharsayfasi = nullptr;  // the autumn page
    std::string yazdurumu = "summer";       // animator state that shows the summer page
    std::string sonbahardurumu = "autumn";  // animator state that shows the autumn page

    void onStart() override;
    void lateUpdate() override;

    static void describe(sh::Describe<sayfakontrol>& d);

private:
    void follow();
};
