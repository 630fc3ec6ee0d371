#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace ash {

// A box, in its object's local space, where the navigation mesh is not walkable while the
// component is enabled and its object active. It also clears the floor up to a step height
// (the surface's agent climb) below it, so a box resting on the floor clears that floor.
// Switching it takes effect with the next BuildNavMesh or UpdateNavMesh.
class NavMeshModifierVolume final : public Component {
    ASH_COMPONENT(NavMeshModifierVolume)

public:
    Vector3 center;                  // metres, local
    Vector3 size = Vector3::one();   // metres, local (scaled with the object)

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace ash
