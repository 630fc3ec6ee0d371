#pragma once

#include "engine/core/Component.h"

namespace ash {

// Shows the 3D object it sits on inside the interface (a character's portrait in a panel). The
// object's rect places it: the renderer draws the meshes below it over the graphics drawn before it
// and under those drawn after, turned and scaled by the object's own local rotation and scale, and
// leaves them out of the camera views. Its children are 3D content, not interface elements.
class UIModel final : public Component {
    ASH_COMPONENT(UIModel)
};

}  // namespace ash
