/*
 * Turns events queued between frames into one fixed picture per frame. beginFrame takes both
 * queues, ages the touches left from the last frame, replays the new events in order, and rebuilds
 * the lists the queries read.
 */
#include "input.h"

namespace sh::engine {

void InputState::beginFrame() {
    frame_.clear();
    // The swap leaves the queue empty; later events wait for the next frame.
    frame_.swap(queuedPointers_);
    primaryDown_ = primaryUp_ = false;
    for (auto it = touchById_.begin(); it != touchById_.end();) {
        auto ph = it->second.phase;
        // Ended touches stay visible for one frame and are dropped here.
        if (ph == TouchPhase::Ended || ph == TouchPhase::Cancelled) {
            it = touchById_.erase(it);
        } else {
            it->second.phase = TouchPhase::Stationary;
            ++it;
        }
    }
    for (const auto& e : frame_) {
        if (e.id == 0) primaryPos_ = e.position;
        switch (e.kind) {
            case PointerEvent::Down:
                touchById_[e.id] = Touch{e.id, TouchPhase::Began, e.position};
                if (e.id == 0) primaryDown_ = true;
                break;
            case PointerEvent::Move:
                if (auto it = touchById_.find(e.id); it != touchById_.end()) {
                    it->second.position = e.position;
                    // A touch that goes down and moves within one frame still reads as Began.
                    if (it->second.phase != TouchPhase::Began) it->second.phase = TouchPhase::Moved;
                }
                break;
            case PointerEvent::Up:
            case PointerEvent::Cancel:
                if (auto it = touchById_.find(e.id); it != touchById_.end()) {
                    it->second.position = e.position;
                    it->second.phase = e.kind == PointerEvent::Up ? TouchPhase::Ended : TouchPhase::Cancelled;
                }
                // A cancelled primary touch is no longer held either.
                if (e.id == 0) primaryUp_ = true;
                break;
        }
    }
    touches_.clear();
    for (auto& [id, t] : touchById_) touches_.push_back(t);

    keysDown_.clear();
    for (auto& [key, down] : queuedKeys_) {
        if (down) {
            // A repeated down for a held key is no new press. Down and up in one frame leaves the
            // key in keysDown_ but not in keysHeld_.
            if (!keysHeld_.count(key)) keysDown_.insert(key);
            keysHeld_.insert(key);
        } else {
            keysHeld_.erase(key);
        }
    }
    queuedKeys_.clear();
}

Touch InputState::touch(int index) const { return touches_.at(index); }

bool InputState::pointerHeld() const {
    auto it = touchById_.find(0);
    return it != touchById_.end() && it->second.phase != TouchPhase::Ended &&
           it->second.phase != TouchPhase::Cancelled;
}

}  // namespace sh::engine
