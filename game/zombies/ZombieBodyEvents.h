#pragma once

#include <string>

#include "engine/core/Component.h"

namespace ash {
class GameObject;
}

namespace game {

// Answers the zombie animation events of fights and bodies for the ZombieScript on the same object:
// "DamageAnimDone" (the hit reaction ended) and "BodyFallSound" (the body hit the floor). Put on a
// zombie when a fight first reaches it.
class ZombieBodyEvents : public ash::Component {
    ASH_COMPONENT(ZombieBodyEvents)

public:
    void DamageAnimDone(const std::string& = {});
    void BodyFallSound(const std::string& = {});

    // Adds the component to `zombie` unless it is there already.
    static void EnsureOn(ash::GameObject* zombie);
};

}  // namespace game
