#pragma once

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "game/base/GameLayers.h"

namespace ash {
class Collider;
}

namespace game {

// A roof over a room, with a renderer and a trigger volume filling the room: it disappears while
// the player is inside, so the camera from above sees in, and comes back 0.2 s after the player
// left (walking along the trigger's edge does not make it flicker).
class RoofScript : public ash::Component {
    ASH_COMPONENT(RoofScript)

public:
    static constexpr float kGraceSeconds = 0.2f;

    bool playerInside = false;

    ash::Routine EnableRoofRoutine();

    void OnTriggerEnter(ash::Collider& other) override;
    void OnTriggerStay(ash::Collider& other) override;
    void OnTriggerExit(ash::Collider& other) override;

private:
    static bool IsPlayer(const ash::Collider& other);
    void Show(bool on);
};

}  // namespace game
