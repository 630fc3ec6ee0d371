#pragma once

#include "engine/web/WebRequest.h"

namespace game {

// The player's "online features" setting (pause menu, on by default) with the --offline flag: when
// either is off no request leaves the machine and every online answer is "no connection".
class OnlineFeatures {
public:
    // Puts the stored setting into force.
    static void Apply();
    static bool On();
    static void Set(bool on);  // stores and flushes the setting, and puts it into force
    // The settings' limits of a web request (10 s in all, 5 s to connect, 1 MiB).
    static ash::WebRequestOptions RequestOptions();
};

}  // namespace game
