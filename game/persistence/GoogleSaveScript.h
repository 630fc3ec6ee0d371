#pragma once

#include <functional>

namespace game {

// The platform's game services (sign-in, cloud saved game). None answers yet: the player is never
// signed in, so nothing is uploaded or offered.
class GoogleSaveScript {
public:
    static void Initialize(bool debug);
    // Calls `onAuth` with the sign-in result.
    static void Auth(const std::function<void(bool)>& onAuth);
    static bool initialized();
};

}  // namespace game
