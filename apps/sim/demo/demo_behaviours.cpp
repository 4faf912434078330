// The demo scene's two behaviours: a button drops crates, a zone counts them.
#include <string>

#include "platform/registry.h"

namespace {

/// Drops a copy of `crate` at its own place when its button is clicked, and
/// clears the copy away `lifetime` seconds later.
class demospawner : public sh::Behaviour {
public:
    sh::Object* crate = nullptr;
    float lifetime = 2.0f;
    int dropped = 0;

    void drop() {
        sh::Object& copy = game().instantiate(*crate, object().position(), 0);
        ++dropped;
        game().log().write("dropped crate " + std::to_string(dropped));
        start(clearAway(copy));
    }

    static void describe(sh::Describe<demospawner>& d) {
        d.pub("crate", &demospawner::crate).pub("lifetime", &demospawner::lifetime).priv("dropped", &demospawner::dropped)
            .op("drop", &demospawner::drop);
    }

private:
    sh::Routine clearAway(sh::Object& copy) {
        co_await sh::seconds(lifetime);
        game().log().write("cleared a crate away");
        game().destroy(copy);
    }
};

/// Counts the bodies that enter its trigger area and shows the count.
class democounter : public sh::Behaviour {
public:
    sh::Text* label = nullptr;
    int count = 0;

    void onTriggerEnter(const sh::Contact& c) override {
        ++count;
        if (label) label->setText("Crates: " + std::to_string(count));
        game().log().write("'" + c.other.name() + "' passed the zone");
    }

    static void describe(sh::Describe<democounter>& d) {
        d.pub("label", &democounter::label).priv("count", &democounter::count);
    }
};

sh::Registered<demospawner> registeredSpawner("demospawner");
sh::Registered<democounter> registeredCounter("democounter");

}  // namespace
