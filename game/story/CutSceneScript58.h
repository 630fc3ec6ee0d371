#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

// Level 58: the key hangs over the zombie that carries it, following it round the plant room, and
// drops at the nearest floor within 1 m of its torso 2 s after it is dead.
class CutSceneScript58 : public ash::Component {
    ASH_COMPONENT(CutSceneScript58)

public:
    // Seconds from level start to the hint over the carrier.
    static constexpr float kHintDelay = 0.7f;

    ash::Ref<ash::GameObject> keyZombie;

    void Start() override;
};

}  // namespace game
