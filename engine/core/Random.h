#pragma once

#include <cstdint>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace ash {

// The one random generator of the game (xoshiro128**), seedable so a headless run repeats exactly.
// Integer ranges exclude the upper bound; float ranges include both bounds.
class Random {
public:
    static void InitState(uint32_t seed);
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
    // Uniform in [0, 1].
    static float value();
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();
    static Vector2 insideUnitCircle();

    // Raw 32 random bits.
    static uint32_t NextUInt();
};

}  // namespace ash
