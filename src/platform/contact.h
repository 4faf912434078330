#pragma once
#include "components.h"
#include "object.h"

namespace sh {

/// What a contact or trigger handler is told about the other side.
struct Contact {
    Object& other;
    Collider& otherCollider;
    Body* otherBody;  // nullptr when the other collider has no body
    const std::string& otherTag() const { return other.tag(); }
};

}  // namespace sh
