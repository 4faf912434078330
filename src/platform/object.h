#pragma once
// A scene object: name, tag, layer, active flag, transform, parent and children,
// components and behaviours.
#include <string>
#include <string_view>

#include "components.h"
#include "math.h"

namespace sh {

class Behaviour;

class Object {
public:
    virtual ~Object() = default;

    virtual const std::string& name() const = 0;
    /// False once the object has been destroyed (or is marked for removal this frame).
    /// References to it stay safe to hold; once removed at the end of the frame its
    /// behaviours no longer run.
    virtual bool exists() const = 0;
    virtual const std::string& tag() const = 0;
    virtual int layer() const = 0;
    /// Moving to another layer re-filters the object's contacts from the next step.
    virtual void setLayer(int layer) = 0;

    virtual bool activeSelf() const = 0;
    /// Active only if it and all its parents are active.
    virtual bool activeInHierarchy() const = 0;
    virtual void setActive(bool on) = 0;

    // Transform. Setting a position or moving the object teleports its body;
    // children follow their parent.
    virtual Vec3 position() const = 0;
    virtual void setPosition(Vec3 p) = 0;
    virtual Vec3 localPosition() const = 0;
    virtual void setLocalPosition(Vec3 p) = 0;
    /// Degrees about z.
    virtual float rotation() const = 0;
    virtual void setRotation(float degrees) = 0;
    /// The rotation as a unit quaternion about z.
    Quat rotationQuat() const { return Quat::aboutZ(rotation()); }
    virtual Vec3 localScale() const = 0;
    virtual void setLocalScale(Vec3 s) = 0;
    /// Moves along the object's own axes.
    virtual void translate(Vec3 d) = 0;
    virtual void rotateZ(float degrees) = 0;

    virtual Object* parent() const = 0;
    /// Re-parents keeping the world position; nullptr returns to the scene's top level.
    virtual void setParent(Object* parent) = 0;
    virtual int childCount() const = 0;
    virtual Object& child(int index) const = 0;

    // Components; nullptr when the object has none.
    virtual Body* body() = 0;
    virtual Collider* collider(int index = 0) = 0;
    virtual Animator* animator() = 0;
    virtual AudioSource* audio() = 0;
    virtual Button* button() = 0;
    virtual Text* text() = 0;
    virtual Image* image() = 0;

    virtual int behaviourCount() const = 0;
    virtual Behaviour& behaviour(int index) = 0;

    /// The first behaviour of type T on this object, or nullptr.
    template <class T>
    T* get();
};

}  // namespace sh
