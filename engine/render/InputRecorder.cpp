/*
 * Listens to two observers, the input feed's and the timeline's for presses, and turns what they
 * report into timeline events. Add puts each event behind pending_ without a time; once a frame
 * EndOfInput stamps those with the frame's clock and moves pending_ to the end. Pointer and touch
 * positions are stored in reference pixels, so that a recording does not depend on the screen
 * size.
 */
#include "engine/render/InputRecorder.h"

#include <fstream>

#include "engine/core/Debug.h"
#include "engine/core/Input.h"

namespace ash {

namespace {

const char* PhaseName(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        case TouchPhase::Stationary: return "stationary";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Canceled: return "canceled";
    }
    return "moved";
}

}  // namespace

// Both observers hold this recorder's address, so they have to be removed before it goes.
InputRecorder::~InputRecorder() { Stop(); }

void InputRecorder::Start() {
    recording_ = true;
    Input::SetFeedObserver([this](const InputFeedEvent& f) {
        using E = InputTimeline::Event;
        E e;
        switch (f.kind) {
            case InputFeedEvent::Key: e.kind = f.down ? E::KeyDown : E::KeyUp, e.text = f.key; break;
            case InputFeedEvent::PointerMove:
                e.kind = E::Pointer, e.text = "move", e.value = InputTimeline::ToReference(f.value);
                break;
            case InputFeedEvent::PointerButton:
                if (f.id != 0) return;  // the game reads the primary button only
                e.kind = E::Pointer, e.text = f.down ? "down" : "up", e.value = InputTimeline::ToReference(f.value);
                break;
            case InputFeedEvent::Touch:
                e.kind = E::Touch, e.finger = f.id, e.text = PhaseName(f.phase), e.value = InputTimeline::ToReference(f.value);
                break;
            case InputFeedEvent::Stick: e.kind = E::Stick, e.release = !f.down, e.value = f.value; break;
        }
        Add(std::move(e));
    });
    InputTimeline::SetPressObserver([this](const std::string& path) {
        InputTimeline::Event e;
        e.kind = InputTimeline::Event::Press;
        e.text = path;
        Add(std::move(e));
    });
}

void InputRecorder::Stop() {
    // The press observer is a single slot: a recorder that never started must not empty it for one
    // that did.
    if (!recording_) return;
    recording_ = false;
    Input::SetFeedObserver({});
    InputTimeline::SetPressObserver({});
}

// Replaces only an untimed move directly before this one: move, move, down, move becomes move,
// down, move, so the button still follows the move that led to it.
void InputRecorder::Add(InputTimeline::Event e) {
    // Several pointer moves before one frame: only where the pointer ended up counts.
    if (e.kind == InputTimeline::Event::Pointer && e.text == "move" && events_.size() > pending_ &&
        events_.back().kind == InputTimeline::Event::Pointer && events_.back().text == "move") {
        events_.back() = std::move(e);
        return;
    }
    events_.push_back(std::move(e));
}

void InputRecorder::EndOfInput(double clock) {
    for (size_t i = pending_; i < events_.size(); ++i) events_[i].t = clock;
    pending_ = events_.size();
}

bool InputRecorder::Save(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << Text();
    // Closing first flushes the buffer, so that a failed last write shows in the check too.
    out.close();
    if (!out) {
        Debug::Log("Input recording " + path + " cannot be written");
        return false;
    }
    return true;
}

}  // namespace ash
