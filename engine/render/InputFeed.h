#pragma once

#include "engine/core/Subsystem.h"

namespace ash {

// Turns the events the window (or an input replay) queued since the last frame into this frame's
// input state, first thing in every frame.
class InputFeed final : public Subsystem {
public:
    InputFeed() { order = -1000; }
    void BeginFrame() override;
};

}  // namespace ash
