#pragma once
// The engine's services as game code sees them: time, scenes, physics switches,
// input, preferences, calendar, developer log, application and adverts.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "math.h"

namespace sh {

class Collider;

class Time {
public:
    virtual ~Time() = default;
    /// Scaled duration of this frame (0 while the time scale is 0).
    virtual float deltaTime() const = 0;
    /// The fixed physics step.
    virtual float fixedDeltaTime() const = 0;
    /// Sum of scaled frame durations since the run began.
    virtual float gameTime() const = 0;
    virtual float unscaledDeltaTime() const = 0;
    virtual float unscaledTime() const = 0;
    /// Survives scene loads.
    virtual float timeScale() const = 0;
    virtual void setTimeScale(float s) = 0;
};

class Scenes {
public:
    virtual ~Scenes() = default;
    /// Loads at the end of this frame; the next frame runs the new scene.
    virtual void load(int buildIndex) = 0;
    virtual int currentIndex() const = 0;
};

class Physics {
public:
    virtual ~Physics() = default;
    /// The global layer matrix; effective from the next step.
    virtual void ignoreLayerCollision(int a, int b, bool ignore = true) = 0;
    virtual bool layersCollide(int a, int b) const = 0;
    /// Switches off (or back on) the contacts of two given colliders.
    virtual void ignoreCollision(Collider& a, Collider& b, bool ignore = true) = 0;
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;  // pixels, origin bottom left
};

class Input {
public:
    virtual ~Input() = default;
    virtual int touchCount() const = 0;
    virtual Touch touch(int index) const = 0;
    /// The primary pointer (mouse button or first touch) went down / up this frame.
    virtual bool pointerDown() const = 0;
    virtual bool pointerUp() const = 0;
    virtual bool pointerHeld() const = 0;
    virtual Vec2 pointerPosition() const = 0;
    /// Keys by name ("Escape" is the back key, "E"); pressed this frame.
    virtual bool keyDown(std::string_view key) const = 0;
};

/// Integers and texts by key. Every write is seen at once by every reader;
/// the store keeps it across runs.
class Preferences {
public:
    virtual ~Preferences() = default;
    virtual int getInt(std::string_view key, int fallback = 0) const = 0;
    virtual void setInt(std::string_view key, int value) = 0;
    virtual std::string getString(std::string_view key, std::string_view fallback = "") const = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual bool hasKey(std::string_view key) const = 0;
};

/// A UTC moment in whole seconds since 1970-01-01 00:00:00.
struct Moment {
    std::int64_t seconds = 0;
    friend bool operator==(Moment a, Moment b) { return a.seconds == b.seconds; }
};

/// A signed span between two moments, split into parts truncated toward zero
/// (each part carries the sign).
struct Span {
    std::int64_t totalSeconds = 0;
    std::int64_t days() const { return totalSeconds / 86400; }
    std::int64_t hours() const { return (totalSeconds / 3600) % 24; }
    std::int64_t minutes() const { return (totalSeconds / 60) % 60; }
    std::int64_t seconds() const { return totalSeconds % 60; }
};

inline Span operator-(Moment a, Moment b) { return Span{a.seconds - b.seconds}; }
inline Moment addMinutes(Moment m, double minutes) {
    return Moment{m.seconds + static_cast<std::int64_t>(minutes * 60.0)};
}

class Calendar {
public:
    virtual ~Calendar() = default;
    virtual Moment now() const = 0;
    /// One fixed form, "YYYY-MM-DD HH:MM:SS", the same on every machine.
    virtual std::string format(Moment m) const = 0;
    virtual std::optional<Moment> parse(std::string_view text) const = 0;
};

class Log {
public:
    virtual ~Log() = default;
    virtual void write(std::string_view line) = 0;
};

class Application {
public:
    virtual ~Application() = default;
    /// One of the language names of the text table ("English", "Turkish", ...)
    /// or any other name.
    virtual std::string systemLanguage() const = 0;
    virtual bool networkReachable() const = 0;
    virtual void quit() = 0;
};

/// Advert event codes as the SDK delivers them.
namespace AdEvent {
constexpr int Closed = 0, Rewarded = 1, Clicked = 2, Loaded = 3, Shown = 4, ShowFailed = 5,
              Purchase = 6, LoadFailed = -1;
inline const char* name(int code) {
    switch (code) {
        case Closed: return "Closed";
        case Rewarded: return "Rewarded";
        case Clicked: return "Clicked";
        case Loaded: return "Loaded";
        case Shown: return "Shown";
        case ShowFailed: return "ShowFailed";
        case Purchase: return "Purchase";
        case LoadFailed: return "LoadFailed";
        default: return "Unknown";
    }
}
}  // namespace AdEvent

/// Handlers are called on the main thread with the event code and an error
/// text (empty when there is none).
using AdHandler = std::function<void(int code, const std::string& error)>;

class Ads {
public:
    virtual ~Ads() = default;
    /// May be repeated; calls after the first successful one do nothing.
    virtual void initialise() = 0;
    virtual bool interstitialReady() const = 0;
    virtual void showInterstitial() = 0;
    virtual bool rewardedReady() const = 0;
    virtual void showRewarded() = 0;
    /// Replaces any handler set before.
    virtual void setInterstitialHandler(AdHandler h) = 0;
    virtual void setRewardedHandler(AdHandler h) = 0;
};

}  // namespace sh
