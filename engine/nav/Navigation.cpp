/*
 * Adds a NavigationSystem to the engine unless it already has one, so a repeated call keeps the
 * existing mesh and volume list, then calls TypeOf for the navigation components.
 */
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/TypeInfo.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshModifierVolume.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavigationSystem.h"

namespace ash {

void InstallNavigation() {
    if (!Engine::Get().FindSubsystem<NavigationSystem>()) Engine::Get().AddSubsystem(std::make_shared<NavigationSystem>());
    TypeOf<NavMeshSurface>();
    TypeOf<NavMeshModifierVolume>();
    TypeOf<NavMeshAgent>();
}

}  // namespace ash
