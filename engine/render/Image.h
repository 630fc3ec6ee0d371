#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Overlay.h"
#include "engine/math/Color.h"

namespace ash {

// Writes RGBA pixels (rows from the top) as a PNG; false with a log line when it cannot.
bool WritePng(const std::string& path, const OverlayImage& image);

// Small pictures drawn in code, shared by name: "glow" (soft radial light for lens-flare-like
// sprites), "disc" (a round dot with a soft edge: particles), "ring", "spark" (a four-pointed star),
// "smoke" (a faint blob); in their own colours (drawn white-tinted): "padlock" (a locked door's
// sign), "alert" (a bubble with an exclamation mark). Unknown names give null.
std::shared_ptr<const OverlayImage> NamedImage(const std::string& name);

// A picture's mean colour inside a rectangle of pixels (x, y from the top left; clipped).
Color MeanColor(const OverlayImage& image, int x0, int y0, int x1, int y1);

}  // namespace ash
