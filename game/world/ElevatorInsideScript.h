#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace ash {
class Collider;
}

namespace game {

class ElevatorScript;
class GameManagerScript;
class PlayersDetectorScript;
class ZombieDetectorScript;

// The button area inside an elevator's cabin. A survivor walking in closes open doors or, with
// the doors shut, rides to the next level when no living zombie is in the cabin and, on a
// two-survivor level, both survivors are in it; otherwise the doors open again, so the elevator
// never stays busy with nothing moving.
class ElevatorInsideScript : public ash::Component {
    ASH_COMPONENT(ElevatorInsideScript)

public:
    // Seconds between the doors shutting and the ride starting.
    static constexpr float kDepartDelay = 0.7f;

    ash::Ref<ElevatorScript> EScript;
    ash::Ref<ZombieDetectorScript> ZDScript;
    ash::Ref<PlayersDetectorScript> PDScript;
    bool toNextLevelButton = true;  // riding this elevator ends the level (level data, story scripts)
    ash::Ref<ash::GameObject> falseRoof;
    ash::Ref<GameManagerScript> GMS;

    ash::Routine WaitForDoorsClosed();
    // The ride: input stops, the cabin's lid closes, time stops and the win menu shows.
    void ToNextLevel();
    // No living zombie in the cabin and, with two survivors, both of them in it.
    bool MayDepart() const;

    void Awake() override;
    void OnTriggerEnter(ash::Collider& other) override;
};

}  // namespace game
