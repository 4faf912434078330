#pragma once
// Input as the frame sees it. Front-ends and the scenario runner queue events;
// the frame takes them all at its start.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/services.h"

namespace sh::engine {

struct PointerEvent {
    /// Cancel: the system took the touch away (a call came in); it ends without a click.
    enum Kind { Down, Move, Up, Cancel } kind;
    int id;  // 0 is the primary pointer (the mouse, or the first finger)
    Vec2 position;  // pixels, origin bottom left
};

class InputState final : public Input {
public:
    void queue(PointerEvent e) { queuedPointers_.push_back(e); }
    void queueKey(const std::string& key, bool down) { queuedKeys_.push_back({key, down}); }

    /// Takes the queued events into this frame.
    void beginFrame();
    const std::vector<PointerEvent>& frameEvents() const { return frame_; }

    int touchCount() const override { return int(touches_.size()); }
    Touch touch(int index) const override;
    bool pointerDown() const override { return primaryDown_; }
    bool pointerUp() const override { return primaryUp_; }
    bool pointerHeld() const override;
    Vec2 pointerPosition() const override { return primaryPos_; }
    bool keyDown(std::string_view key) const override { return keysDown_.count(std::string(key)) > 0; }
    bool keyHeld(const std::string& key) const { return keysHeld_.count(key) > 0; }

private:
    std::vector<PointerEvent> queuedPointers_, frame_;
    std::vector<std::pair<std::string, bool>> queuedKeys_;
    std::map<int, Touch> touchById_;
    std::vector<Touch> touches_;
    std::set<std::string> keysDown_, keysHeld_;
    bool primaryDown_ = false, primaryUp_ = false;
    Vec2 primaryPos_;
};

}  // namespace sh::engine
