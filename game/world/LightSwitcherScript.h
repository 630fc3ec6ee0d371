#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace ash {
struct Collision;
}

namespace game {

class GameManagerScript;

// A wall switch for the level's light, worked by a survivor walking into it. Off: the level goes
// dark (light mode `dark`), zombies that do not walk in the dark stand where they are, and only a
// switched-on carried light shows a human to them. On again: a dim red emergency light (light mode
// `lightBackOn`) and the frozen zombies walk again. Each use clicks and is heard; the switch
// ignores touches for 1 s after a use.
class LightSwitcherScript : public ash::Component {
    ASH_COMPONENT(LightSwitcherScript)

public:
    static constexpr float kLockSeconds = 1.0f;
    static constexpr float kClickNoise = 1.0f;

    bool lightOn = true;  // initial value: level data
    ash::Ref<GameManagerScript> GMS;
    bool doOnce = false;  // used less than kLockSeconds ago

    ash::Routine SwitchDelayRoutine();
    // One use of the switch, as a touch by the player does it.
    void Switch();

    void Awake() override;
    void Start() override;
    void OnCollisionEnter(const ash::Collision& collision) override;

    // The level's light as the switch leaves it: off (dark) or the red emergency light.
    static void LightsOff(GameManagerScript& gm);
    static void LightsOn(GameManagerScript& gm);

private:
    void ShowState();
};

}  // namespace game
