#pragma once
// The base of every game behaviour. Override only the hooks a class needs.
#include "contact.h"
#include "game.h"
#include "object.h"
#include "routine.h"

namespace sh {

class Behaviour {
public:
    virtual ~Behaviour() = default;

    /// Runs once, in the first frame in which the object is active, before its
    /// first physics step or frame step.
    virtual void onStart() {}
    /// Every frame, after the frame's physics steps.
    virtual void update() {}
    /// Every physics step, before the simulation.
    virtual void fixedUpdate() {}
    /// After every behaviour's every-frame step.
    virtual void lateUpdate() {}

    /// Solid contacts; called after the simulation step. Must not assume the
    /// other object outlives the frame.
    virtual void onContactBegin(const Contact&) {}
    virtual void onContactStay(const Contact&) {}
    virtual void onContactEnd(const Contact&) {}
    /// Another collider overlapping this object's trigger area (or this object
    /// overlapping another's trigger area).
    virtual void onTriggerEnter(const Contact&) {}
    virtual void onTriggerStay(const Contact&) {}
    virtual void onTriggerExit(const Contact&) {}
    /// The application went to the background (true) or came back (false).
    virtual void onApplicationPause(bool) {}

    Object& object() const { return *object_; }
    Game& game() const { return *game_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }

    /// Starts a delayed routine owned by this behaviour's object.
    void start(Routine r) { game_->startRoutine(*this, std::move(r)); }

    /// Called by the engine when the behaviour is attached.
    void attach(Object& o, Game& g) {
        object_ = &o;
        game_ = &g;
    }

private:
    Object* object_ = nullptr;
    Game* game_ = nullptr;
    bool enabled_ = true;
};

template <class T>
T* Object::get() {
    for (int i = 0; i < behaviourCount(); ++i)
        if (auto* b = dynamic_cast<T*>(&behaviour(i))) return b;
    return nullptr;
}

}  // namespace sh
