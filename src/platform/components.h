#pragma once
// Components that game code reaches through an object. Each is owned by the
// engine and lives as long as its object.
#include <cstdint>
#include <string>
#include <string_view>

#include "math.h"

namespace sh {

class Object;

enum class BodyType { Static, Kinematic, Dynamic };

/// A 2D physics body.
class Body {
public:
    virtual ~Body() = default;
    virtual Object& object() = 0;
    virtual BodyType type() const = 0;
    virtual Vec2 velocity() const = 0;
    virtual void setVelocity(Vec2 v) = 0;
    virtual float gravityScale() const = 0;
    virtual void setGravityScale(float s) = 0;
    virtual float mass() const = 0;
    /// A force acting during the next physics step only: the velocity changes
    /// by force / mass * step.
    virtual void addForce(Vec2 force) = 0;
};

/// One collider (a solid shape or a trigger area) of an object.
class Collider {
public:
    virtual ~Collider() = default;
    virtual Object& object() = 0;
    virtual bool isTrigger() const = 0;
    /// "box", "circle", "capsule" or "polygon", as the scene gives it.
    virtual std::string_view shape() const = 0;
};

/// A sound resource loaded by name from content/sounds. An empty name is no clip.
struct SoundClip {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
};

/// Plays sounds at the object's place.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual void playOneShot(const SoundClip& clip) = 0;
    /// Plays (or resumes) the source's own clip, looping if the source loops.
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual bool isPlaying() const = 0;
};

/// A parameter of an animator looked up by name once (Animator::param), so
/// that a behaviour setting it every frame does no lookup by name.
struct AnimatorParam {
    std::string name;
    int index = -1;                // -1: the controller has no parameter of this name
    std::uint64_t controller = 0;  // which controller the index belongs to; never reused
};

/// An animation state machine driven by named bool and trigger parameters.
/// An unknown parameter name writes one warning to the developer log.
class Animator {
public:
    virtual ~Animator() = default;
    virtual void setBool(std::string_view name, bool value) = 0;
    virtual bool getBool(std::string_view name) const = 0;
    virtual void setTrigger(std::string_view name) = 0;
    virtual std::string_view state() const = 0;

    /// Looks a parameter up for the forms below, which act exactly as the
    /// named ones (an unknown name warns when it is used, not here). A handle
    /// from another animator's controller is looked up by its name.
    virtual AnimatorParam param(std::string_view name) const = 0;
    virtual void setBool(const AnimatorParam& p, bool value) = 0;
    virtual void setTrigger(const AnimatorParam& p) = 0;
};

/// A UI button: click bindings run only while it is interactable.
class Button {
public:
    virtual ~Button() = default;
    /// The object that carries the button, to show or hide it.
    virtual Object& object() = 0;
    virtual bool interactable() const = 0;
    virtual void setInteractable(bool on) = 0;
};

class Text {
public:
    virtual ~Text() = default;
    virtual const std::string& text() const = 0;
    virtual void setText(std::string s) = 0;
};

class Image {
public:
    virtual ~Image() = default;
    virtual Object& object() = 0;
    virtual const std::string& sprite() const = 0;
    virtual void setSprite(std::string name) = 0;
};

}  // namespace sh
