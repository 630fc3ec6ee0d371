#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace ash {

// Content's way to give a prefab its looks from the model library: when the object wakes it gets a
// mesh renderer with the model `model` ("Chair", "Table", "Lantern", ..., or "Cube": a unit box
// centred on the object, for walls and floors scaled to size), tinted by `color`. An object that
// already has a mesh renderer keeps it.
class PropModel final : public Component {
    ASH_COMPONENT(PropModel)

public:
    std::string model = "Cube";
    Color color = Color::white();
    bool lit = true;

    void Awake() override;
};

// Content's way to make a prefab a character: when the object wakes it is dressed as a character of
// `kind` (one of the kinds models/humanoids.json lists, e.g. "Male", "Female") with the named head
// and body variants switched on (empty: the kind's defaults). See DressHumanoid.
class HumanoidModel final : public Component {
    ASH_COMPONENT(HumanoidModel)

public:
    std::string kind = "Male";
    std::string head;
    std::string body;

    void Awake() override;
};

}  // namespace ash
