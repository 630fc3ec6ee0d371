#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

// Level 26: the living run in panic from every zombie they see, past the bodies of those who
// did not make it.
class CutSceneScript26 : public ash::Component {
    ASH_COMPONENT(CutSceneScript26)

public:
    using Obj = ash::Ref<ash::GameObject>;

    std::vector<Obj> people;
    std::vector<Obj> deads;

    void Awake() override;
    void Start() override;
};

}  // namespace game
