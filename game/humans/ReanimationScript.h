#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace ash {
class GameObject;
}

namespace game {

// A short-lived object that turns a risen body into a zombie and runs the zombie's getting up.
class ReanimationScript : public ash::Component {
    ASH_COMPONENT(ReanimationScript)

public:
    // The zombie whose values a risen body copies; without one the built-in zombie values apply.
    ash::Ref<ash::GameObject> zombieTemplate;
    bool lowPerformance = false;  // the low-performance setting: fewer wandering risen zombies

    // Removes the human component from `dead` and makes it a zombie of the template's kind.
    void HumanToZombie(ash::GameObject* dead);

    // The zombie fields a risen body does not take from the template; it takes all the others
    // (and none of the references).
    static const std::vector<std::string_view>& NotFromTemplate();
};

}  // namespace game
