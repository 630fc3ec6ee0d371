#pragma once

namespace ash {

// Frame and game time. Game time is scaled by timeScale; physics steps fixedDeltaTime of game time.
struct Time {
    static inline float deltaTime = 0.0f;          // scaled seconds of this frame
    static inline float unscaledDeltaTime = 0.0f;  // real seconds of this frame
    static inline float timeScale = 1.0f;          // 0 stops game time (and physics); 0.001 slows it
    static inline float fixedDeltaTime = 0.02f;    // seconds of game time per physics step
    static inline float maximumDeltaTime = 0.3333333f;  // game time taken per frame at most
    static inline double time = 0.0;              // scaled seconds since start
    static inline double unscaledTime = 0.0;      // real seconds since start (frame based)
    static inline double fixedTime = 0.0;         // game time of the last physics step
    static inline double realtimeSinceStartup = 0.0;
    static inline bool inFixedTimeStep = false;
    static inline int frameCount = 0;

    static void Reset() {
        deltaTime = unscaledDeltaTime = 0.0f;
        timeScale = 1.0f;
        fixedDeltaTime = 0.02f;
        time = unscaledTime = fixedTime = realtimeSinceStartup = 0.0;
        inFixedTimeStep = false;
        frameCount = 0;
    }
};

}  // namespace ash
