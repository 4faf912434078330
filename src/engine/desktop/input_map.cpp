/*
 * Turns mouse, finger, key and pad input into one stream of pointer events, so the game deals with
 * a single kind of contact. PointerTranslator owns the table of contacts and their ids.
 * KeyControls looks up the widget a key stands for and puts a made-up contact at its centre
 * through the translator, and PadControls does the same under hold names of its own. Both sides
 * remember the hold, so a press and its release must go through the same translator. AdvertGate
 * works on finished events and remembers by id which pointers it keeps from the game.
 */
#include "input_map.h"

#include <algorithm>

#include "engine/runtime.h"
#include "engine/ui.h"

namespace sh::engine::desktop {

// A 100,50 point in an 800x600 window with 1600x1200 output has a scale of 2 on both axes and
// becomes 200,1100. A window side of zero leaves that scale at 1 instead of dividing by it.
Vec2 windowToScreen(Vec2 point, Vec2 window, Vec2 output) {
    const float kx = window.x > 0 ? output.x / window.x : 1.f;
    const float ky = window.y > 0 ? output.y / window.y : 1.f;
    return {point.x * kx, output.y - point.y * ky};
}

Vec2 fingerToScreen(float nx, float ny, Vec2 output) { return {nx * output.x, (1.f - ny) * output.y}; }

// ---- pointers ----------------------------------------------------------------

PointerTranslator::Held* PointerTranslator::find(PointerSource source, long long sourceId) {
    // The result points into held_, so it is good only until the next push or erase.
    for (auto& h : held_)
        if (h.source == source && h.sourceId == sourceId) return &h;
    return nullptr;
}

bool PointerTranslator::held(PointerSource source, long long sourceId) const {
    return std::any_of(held_.begin(), held_.end(),
                       [&](const Held& h) { return h.source == source && h.sourceId == sourceId; });
}

std::optional<PointerEvent> PointerTranslator::down(PointerSource source, long long sourceId, Vec2 p) {
    if (find(source, sourceId)) return std::nullopt;
    // Id 0 is given only when the table is empty. With contacts 0 and 1 down, lifting 0 and
    // pressing again gives 2: the search starts at 1, which is still taken, and 0 stays unused
    // until everything is up.
    int id = held_.empty() ? 0 : 1;
    while (std::any_of(held_.begin(), held_.end(), [&](const Held& h) { return h.id == id; })) ++id;
    held_.push_back({source, sourceId, id, p});
    return PointerEvent{PointerEvent::Down, id, p};
}

std::optional<PointerEvent> PointerTranslator::move(PointerSource source, long long sourceId, Vec2 p) {
    Held* h = find(source, sourceId);
    if (!h) return std::nullopt;
    h->last = p;
    return PointerEvent{PointerEvent::Move, h->id, p};
}

std::optional<PointerEvent> PointerTranslator::up(PointerSource source, long long sourceId, Vec2 p) {
    Held* h = find(source, sourceId);
    if (!h) return std::nullopt;
    // Copied first, because the erase below invalidates h.
    const int id = h->id;
    held_.erase(held_.begin() + (h - held_.data()));
    return PointerEvent{PointerEvent::Up, id, p};
}

std::vector<PointerEvent> PointerTranslator::releaseAll() {
    std::vector<PointerEvent> out;
    // KeyControls keeps its own list, so a key hold outlives this call; its later release finds no
    // contact here and sends nothing.
    for (const auto& h : held_) out.push_back({PointerEvent::Up, h.id, kCancelledAt});
    held_.clear();
    return out;
}

// ---- control keys ------------------------------------------------------------

const std::vector<ControlKey>& controlKeys() {
    // Operation names are compared exactly with those in the widgets' bindings. The table is built
    // once and stays constant, so pointers to its entries remain valid.
    static const std::vector<ControlKey> keys = {
        {"Space", {"sicramakontrol1", "sicrsmskontrol2"}, "hold the jump control"},
        {"Up", {"sicramakontrol1", "sicrsmskontrol2"}, "hold the jump control"},
        {"Left", {"yonkontrol"}, "press the direction button"},
        {"Right", {"yonkontrol"}, "press the direction button"},
        {"X", {"atakkontrol"}, "press the attack button"},
        {"P", {"stopButtonFunction", "resumeButtonFunction"}, "press the pause or the resume button"},
        {"R", {"restartButtonFunction"}, "press the restart button"},
        {"Return", {"nextLevelFuntion", "StartFunction", "skip"}, "press the next-level, start or skip button"},
    };
    return keys;
}

const ControlKey* controlKeyFor(std::string_view key) {
    for (const auto& k : controlKeys())
        if (k.key == key) return &k;
    return nullptr;
}

bool bindsAny(const WidgetPart& w, const std::vector<std::string>& operations) {
    auto in = [&](const std::vector<Binding>& list) {
        for (const auto& b : list)
            if (std::find(operations.begin(), operations.end(), b.operation) != operations.end()) return true;
        return false;
    };
    return in(w.pointerDown) || in(w.pointerUp) || (w.button && in(w.button->onClick));
}

ObjectImpl* findControl(Runtime& rt, const std::vector<std::string>& operations) {
    // Walked backwards, since the widget drawn last lies on top.
    auto widgets = widgetsInDrawOrder(rt);
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it)
        if (bindsAny(*(*it)->widget_, operations)) return *it;
    return nullptr;
}

std::vector<PointerEvent> KeyControls::press(Runtime& rt, PointerTranslator& pointers, std::string_view key,
                                             Vec2 screen) {
    const ControlKey* k = controlKeyFor(key);
    if (!k) return {};
    return pressAs(rt, pointers, *k, key, screen);
}

std::vector<PointerEvent> KeyControls::pressAs(Runtime& rt, PointerTranslator& pointers, const ControlKey& k,
                                               std::string_view hold, Vec2 screen) {
    // The check is by hold name, not by control: Space and Up held together put two separate
    // contacts on the same widget.
    for (const auto& h : held_)
        if (h.key == hold) return {};  // key repeat
    ObjectImpl* control = findControl(rt, k.operations);
    if (!control) return {};
    const Vec2 at = widgetRect(*control, screen).centre();
    // A fresh source id for each press keeps those contacts apart. Counting starts at 1 in each
    // KeyControls, so two of them sharing a translator need different sources, as keys and pads
    // have.
    const long long id = next_++;
    auto e = pointers.down(source_, id, at);
    if (!e) return {};
    held_.push_back({std::string(hold), id, at});
    return {*e};
}

std::vector<PointerEvent> KeyControls::release(PointerTranslator& pointers, std::string_view key) {
    for (auto it = held_.begin(); it != held_.end(); ++it) {
        if (it->key != key) continue;
        // Lifted where it went down, even if the widget has moved since.
        auto e = pointers.up(source_, it->sourceId, it->at);
        // The hold goes even when the translator no longer knew the contact; otherwise the next
        // press would pass for a key repeat.
        held_.erase(it);
        if (e) return {*e};
        return {};
    }
    return {};
}

std::vector<PointerEvent> KeyControls::releaseAll(PointerTranslator& pointers) { return releaseAllOf(pointers, ""); }

std::vector<PointerEvent> KeyControls::releaseAllOf(PointerTranslator& pointers, std::string_view prefix) {
    std::vector<PointerEvent> out;
    for (auto it = held_.begin(); it != held_.end();) {
        if (it->key.compare(0, prefix.size(), prefix) != 0) {
            ++it;
            continue;
        }
        if (auto e = pointers.up(source_, it->sourceId, kCancelledAt)) out.push_back(*e);
        it = held_.erase(it);
    }
    return out;
}

// ---- game controllers ----------------------------------------------------------

const ControlKey* padControl(PadButton button) {
    switch (button) {
        case PadButton::South: return controlKeyFor("Space");
        case PadButton::West: return controlKeyFor("X");
        case PadButton::LeftShoulder:
        case PadButton::DpadLeft: return controlKeyFor("Left");
        case PadButton::RightShoulder:
        case PadButton::DpadRight: return controlKeyFor("Right");
        case PadButton::Start: return controlKeyFor("P");
        default: return nullptr;
    }
}

namespace {
// The closing space keeps pad 1 from matching pad 12: "pad 1 " is no prefix of "pad 12 3".
std::string padPrefix(int pad) { return "pad " + std::to_string(pad) + " "; }
std::string padHold(int pad, PadButton b) { return padPrefix(pad) + std::to_string(int(b)); }
}  // namespace

std::vector<PointerEvent> PadControls::press(Runtime& rt, PointerTranslator& pointers, int pad, PadButton button,
                                             Vec2 screen) {
    const ControlKey* k = padControl(button);
    if (!k) return {};
    // The hold is named after the button, not the key, so the left shoulder and d-pad left can be
    // held and released independently.
    return keys_.pressAs(rt, pointers, *k, padHold(pad, button), screen);
}

std::vector<PointerEvent> PadControls::release(PointerTranslator& pointers, int pad, PadButton button) {
    return keys_.release(pointers, padHold(pad, button));
}

std::vector<PointerEvent> PadControls::unplugged(PointerTranslator& pointers, int pad) {
    return keys_.releaseAllOf(pointers, padPrefix(pad));
}

// ---- the advert's hold on pointers -------------------------------------------

std::vector<PointerEvent> AdvertGate::filter(const std::vector<PointerEvent>& events, bool covering,
                                             const Rect& close, bool* closeHit) {
    std::vector<PointerEvent> out;
    if (closeHit) *closeHit = false;
    for (const auto& e : events) {
        auto it = std::find(swallowed_.begin(), swallowed_.end(), e.id);
        const bool mine = it != swallowed_.end();
        if (e.kind == PointerEvent::Down) {
            // A Down with an id still listed starts a new contact, so the old entry is dropped and
            // the new one judged afresh.
            if (mine) swallowed_.erase(it);
            if (covering) {
                // Whether the advert covers the game matters only at this moment. A pointer that
                // goes down on the advert stays swallowed through its Up even if the advert closes
                // in between, so the game gets no Up without a Down; one that was down before
                // keeps reaching the game.
                swallowed_.push_back(e.id);
                if (closeHit && close.contains(e.position)) *closeHit = true;
                continue;
            }
            out.push_back(e);
        } else {
            if (mine) {
                if (e.kind == PointerEvent::Up || e.kind == PointerEvent::Cancel) swallowed_.erase(it);
                continue;
            }
            out.push_back(e);
        }
    }
    return out;
}

}  // namespace sh::engine::desktop
