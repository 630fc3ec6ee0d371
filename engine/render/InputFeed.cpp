/*
 * Hands the start of each frame on to Input::BeginFrame.
 */
#include "engine/render/InputFeed.h"

#include "engine/core/Input.h"

namespace ash {

void InputFeed::BeginFrame() { Input::BeginFrame(); }

}  // namespace ash
