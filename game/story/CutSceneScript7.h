#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

// Level 7: a patient and a second body lie in the wards, and what the survivor needs (the key
// among it) lies somewhere else on every attempt: the objects are dealt over the level's points
// at random when the level starts.
class CutSceneScript7 : public ash::Component {
    ASH_COMPONENT(CutSceneScript7)

public:
    using Obj = ash::Ref<ash::GameObject>;

    Obj patient;
    Obj corpse;
    std::vector<Obj> waypoints;  // the places the objects may lie
    std::vector<Obj> objects;    // the objects dealt over them; [1] is shown once placed

    void Awake() override;
    void Start() override;
};

}  // namespace game
