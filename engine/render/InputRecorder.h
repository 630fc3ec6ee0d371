#pragma once

#include <string>
#include <vector>

#include "engine/render/InputTimeline.h"

namespace ash {

// Records whatever feeds the input (the window's keys, pointer and touches, a replay, the
// automatic player's stick and presses) as an input timeline that --input replays. Events fed
// between two frames are stamped with the clock of the frame they belong to, the same clock a
// replay compares its times with, so a headless recording replays frame for frame.
class InputRecorder {
public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Starts watching the input feed (one recorder at a time).
    void Start();
    void Stop();
    bool recording() const { return recording_; }

    // Gives the events fed since the last call the time `clock` (call once per frame, after all
    // input for the frame was fed and before the frame runs).
    void EndOfInput(double clock);

    const std::vector<InputTimeline::Event>& events() const { return events_; }
    std::string Text() const { return InputTimeline::Write(events_); }
    // Writes the timeline to `path`; false with a log line when the file cannot be written.
    bool Save(const std::string& path) const;

private:
    void Add(InputTimeline::Event e);
    std::vector<InputTimeline::Event> events_;
    size_t pending_ = 0;  // events_ from here on have no time yet
    bool recording_ = false;
};

}  // namespace ash
