#pragma once

#include "engine/core/Component.h"

namespace game {

// On the fight bar over a person: after each frame's animation it faces the viewer. On the level's
// screen canvas that is upright in the screen plane (a bar tilted with the camera would be
// squashed); a bar placed in the world turns to look along the main camera's forward axis.
class HealthBarScript : public ash::Component {
    ASH_COMPONENT(HealthBarScript)

public:
    void LateUpdate() override;
};

}  // namespace game
