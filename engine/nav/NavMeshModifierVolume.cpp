/*
 * Enters a volume in the NavigationSystem's list while it is enabled, where
 * NavMeshSurface::CollectSources finds it; the list holds raw pointers, so OnDisable has to take
 * out what OnEnable put in.
 */
#include "engine/nav/NavMeshModifierVolume.h"

#include <algorithm>

#include "engine/core/Reflect.h"
#include "engine/nav/NavigationSystem.h"

namespace ash {

ASH_DEFINE_COMPONENT(NavMeshModifierVolume)

void NavMeshModifierVolume::Reflect(TypeInfo& t) {
    TypeBuilder<NavMeshModifierVolume>(t).Field("center", &NavMeshModifierVolume::center).Field("size", &NavMeshModifierVolume::size);
}

void NavMeshModifierVolume::OnEnable() {
    if (NavigationSystem* sys = NavigationSystem::Current()) sys->volumes.push_back(this);
}

void NavMeshModifierVolume::OnDisable() {
    if (NavigationSystem* sys = NavigationSystem::Current()) std::erase(sys->volumes, this);
}

}  // namespace ash
