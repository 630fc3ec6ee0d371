#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace game {

// Level 66: the survivor rides down into the boiler floor. The cabin arrives shut with its lid
// drawn over him; 4 s later the lid goes and the doors open. A body lies by the landing, and the
// exit's mat blinks red 8 times to show the way out. The cabin he came in goes no further.
class CutSceneScript66 : public ash::Component {
    ASH_COMPONENT(CutSceneScript66)

public:
    using Obj = ash::Ref<ash::GameObject>;

    // Seconds from level start to the lid drawn over the cabin, and then to the doors opening.
    static constexpr float kLidDelay = 0.1f;
    static constexpr float kRideSeconds = 4.0f;

    Obj corpse;
    Obj elevator;      // the elevator's "Lift" (its ElevatorScript)
    Obj elevatorRoof;  // the lid over the cabin
    Obj exitMat;       // the exit door's mat

    void Awake() override;
    void Start() override;
    ash::Routine RideRoutine();
};

}  // namespace game
