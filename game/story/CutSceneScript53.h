#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

// Level 53: bodies in the store rooms, and the key and the supplies scattered over the rooms
// anew on every attempt.
class CutSceneScript53 : public ash::Component {
    ASH_COMPONENT(CutSceneScript53)

public:
    std::vector<ash::Ref<ash::GameObject>> deads;
    std::vector<ash::Ref<ash::GameObject>> waypoints;  // the spots the objects are spread over
    std::vector<ash::Ref<ash::GameObject>> objects;    // at least as many as the spots

    void Start() override;
};

}  // namespace game
