#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/audio/AudioClip.h"

namespace ash {

// Builds clips from JSON recipes: a few layers (oscillators, noise, struck modes, a formant voice,
// scattered grains, a note score) mixed on a time line, then whole-clip effects (filters, echo,
// reverb, drive) and a peak level. Randomness comes from the clip's own seed only, so the same
// recipe always gives the same samples.
//
//   {"length": 0.4, "peak": 0.7, "layers": [{"type": "noise", "color": "pink", "decay": 0.05,
//     "filter": {"type": "lowpass", "cutoff": 900}}], "effects": [{"type": "reverb", "mix": 0.2}]}
//
// Any number may be written {"rand": [lo, hi]} (drawn per clip) or {"each": [a, b, ...]} (picked by
// the clip's index among those a recipe with "count" makes).
class SoundSynth {
public:
    static constexpr int kDefaultRate = 22050;

    // Renders clip `index` of `recipe`; null with `error` when the recipe is malformed.
    static AudioClipPtr Render(const nlohmann::json& recipe, const std::string& name, uint64_t seed, int index,
                               std::string& error);
};

}  // namespace ash
