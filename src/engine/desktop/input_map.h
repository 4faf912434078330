#pragma once
// Desktop input as the game sees it: the mouse, fingers and control keys
// become pointers with ids (the first one down is the primary pointer 0), and
// control keys press the on-screen control they stand for. No SDL here.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input.h"
#include "engine/objects.h"
#include "engine/ui.h"

namespace sh::engine {
class Runtime;
}

namespace sh::engine::desktop {

enum class PointerSource { Mouse, Finger, Key, Pad };

/// Where a cancelled contact is lifted: off the screen, over no widget.
inline constexpr Vec2 kCancelledAt{-100000.f, -100000.f};

/// Window points (origin top left, as the window system reports them) to
/// screen pixels with the origin at the bottom left; `window` and `output`
/// differ on high-DPI screens.
Vec2 windowToScreen(Vec2 point, Vec2 window, Vec2 output);
/// A finger's normalised position (0..1, origin top left) to screen pixels.
Vec2 fingerToScreen(float nx, float ny, Vec2 output);

/// Gives each contact a pointer id for as long as it is held. A contact that
/// goes down while nothing else is held gets 0, the primary pointer, as the
/// first finger on a phone does; others get the smallest free id from 1.
class PointerTranslator {
public:
    /// Nothing when that contact is already down.
    std::optional<PointerEvent> down(PointerSource source, long long sourceId, Vec2 screenPx);
    /// Nothing for a contact that is not down (hovering moves no pointer).
    std::optional<PointerEvent> move(PointerSource source, long long sourceId, Vec2 screenPx);
    std::optional<PointerEvent> up(PointerSource source, long long sourceId, Vec2 screenPx);
    /// Lifts every held contact away from every widget, so nothing counts
    /// as clicked (the window lost focus: the contacts are cancelled).
    std::vector<PointerEvent> releaseAll();
    bool held(PointerSource source, long long sourceId) const;
    int heldCount() const { return int(held_.size()); }

private:
    struct Held {
        PointerSource source;
        long long sourceId;
        int id;
        Vec2 last;
    };
    Held* find(PointerSource source, long long sourceId);
    std::vector<Held> held_;
};

/// A desktop key that works an on-screen control: the control is the topmost
/// active widget bound to one of these operations (in its press, release or
/// click bindings).
struct ControlKey {
    std::string key;  // the key's name as the window system spells it ("Space", "Left")
    std::vector<std::string> operations;
    std::string what;  // for the help text
};
const std::vector<ControlKey>& controlKeys();
const ControlKey* controlKeyFor(std::string_view key);

bool bindsAny(const WidgetPart& w, const std::vector<std::string>& operations);
/// The topmost active widget bound to one of the operations, or nullptr.
ObjectImpl* findControl(Runtime& rt, const std::vector<std::string>& operations);

/// Turns control-key presses into pointer presses at the control's centre,
/// so the game cannot tell them from a finger on the control.
class KeyControls {
public:
    explicit KeyControls(PointerSource source = PointerSource::Key) : source_(source) {}
    std::vector<PointerEvent> press(Runtime& rt, PointerTranslator& pointers, std::string_view key, Vec2 screen);
    /// Presses the control of `key` under a hold of its own name (a pad's button).
    std::vector<PointerEvent> pressAs(Runtime& rt, PointerTranslator& pointers, const ControlKey& key,
                                      std::string_view hold, Vec2 screen);
    std::vector<PointerEvent> release(PointerTranslator& pointers, std::string_view hold);
    std::vector<PointerEvent> releaseAll(PointerTranslator& pointers);
    /// Releases the holds whose names start with `prefix`, away from every widget.
    std::vector<PointerEvent> releaseAllOf(PointerTranslator& pointers, std::string_view prefix);

private:
    struct Held {
        std::string key;
        long long sourceId;
        Vec2 at;
    };
    PointerSource source_;
    std::vector<Held> held_;
    long long next_ = 1;
};

/// A game controller's buttons by where they sit, whatever they are labelled.
enum class PadButton {
    South, East, West, North, Back, Guide, Start, LeftStick, RightStick,
    LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight
};

/// The control key a pad button works as (south "Space", west "X", the
/// shoulders and the d-pad's sides "Left" and "Right", Start "P"), or nullptr.
const ControlKey* padControl(PadButton button);

/// A game controller's buttons press the on-screen controls as their keys do.
/// Pads are told apart by an id of the window system's (SDL's instance id).
class PadControls {
public:
    std::vector<PointerEvent> press(Runtime& rt, PointerTranslator& pointers, int pad, PadButton button, Vec2 screen);
    std::vector<PointerEvent> release(PointerTranslator& pointers, int pad, PadButton button);
    /// A pad unplugged lets go of what it held, without a click.
    std::vector<PointerEvent> unplugged(PointerTranslator& pointers, int pad);
    std::vector<PointerEvent> releaseAll(PointerTranslator& pointers) { return keys_.releaseAll(pointers); }

private:
    KeyControls keys_{PointerSource::Pad};
};

/// While an advert covers the game, pointers that go down reach the advert
/// only; the game sees the rest of pointers it already had.
class AdvertGate {
public:
    /// The events the game gets. `closeHit` is set when a pointer went down
    /// on the advert's close control.
    std::vector<PointerEvent> filter(const std::vector<PointerEvent>& events, bool covering, const Rect& close,
                                     bool* closeHit);

private:
    std::vector<int> swallowed_;
};

}  // namespace sh::engine::desktop
