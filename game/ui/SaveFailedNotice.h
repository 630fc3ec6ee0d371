#pragma once

#include <string>

#include "engine/core/Component.h"

namespace game {

// Tells the player once per run that progress could not be saved: a short line at the top of the
// screen for a few seconds, on a canvas of its own that outlives the scene change a completed
// level makes right after saving. The failure itself is logged by the save store.
class SaveFailedNotice : public ash::Component {
    ASH_COMPONENT(SaveFailedNotice)

public:
    // Real seconds on screen: long enough to read one line, short enough not to be in the way.
    static constexpr float kSeconds = 5.0f;
    static constexpr const char* kPrefab = "SaveFailedNotice";
    static constexpr const char* kTextKey = "UI/SaveFailed";

    // Makes the save store's failures show the notice (once per run).
    static void Install();
    // Shows the notice now, unless it was shown already this run.
    static void Report();
    // Whether it was shown this run (tests start a new run with Forget).
    static bool shown();
    static void Forget();

    void Start() override;
    void Update() override;

private:
    float seconds_ = 0.0f;
};

}  // namespace game
