#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"

namespace game {

class GameManagerScript;

// The level's one navigation-rebuild service, on the object of the level's nav-mesh surface.
// Doors, furniture, elevators and lying zombies ask through CheckRebake; a rebuild takes the
// scene as it stands when it starts, and every request made while one runs is merged into a
// single follow-up run.
class RebakeScript : public ash::Component {
    ASH_COMPONENT(RebakeScript)

public:
    // Seconds a run counts as busy after it started the mesh update.
    static constexpr float kBusySeconds = 0.3f;

    // The service of the running level (the last one created), or null.
    static RebakeScript* current();

    ash::Ref<GameManagerScript> GMS;
    bool isBusy = false;  // a rebuild is running
    bool again = false;   // another rebuild was asked for meanwhile

    // Starts a rebuild now when idle, else books the follow-up.
    void CheckRebake();
    // One run: starts the surface's update from the current scene, then holds the service busy.
    ash::Routine RebakeNavMeshRoutine();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace game
