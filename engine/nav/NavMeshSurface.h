#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace ash {

namespace nav {
struct BuildSource;
}

// The level's navigation mesh. Its sources are the enabled, non-trigger colliders of the scene on
// the layers of `layerMask`, taken as boxes (a box collider exactly, other shapes by their
// enclosing box), by this rule:
//   - ignored: colliders of an object with a tag of `ignoredTags`, or with an ancestor so tagged
//     (a game lists its moving parts there: doors pushed open or broken, characters); capsules on a
//     rigid body (characters); colliders on a moving (non-kinematic) rigid body unless the object or
//     an ancestor has a tag of `fixtureTags` (heavy pieces that stand still between shoves; cans and
//     pick-ups are not obstacles);
//   - walkable floor: colliders of an object named or tagged "Ground", or below such an object;
//     their upward faces are walked on;
//   - obstacles: every other collider (walls, furniture); nothing on them is walkable, and the
//     mesh keeps `agentRadius` away from them;
//   - not walkable: every enabled NavMeshModifierVolume.
class NavMeshSurface final : public Component {
    ASH_COMPONENT(NavMeshSurface)

public:
    float agentRadius = 0.3f;   // metres kept clear of obstacles
    float agentHeight = 1.8f;   // metres of headroom
    float agentClimb = 0.4f;    // metres of step
    float maxSlope = 45.0f;     // degrees
    float cellSize = 0.15f;     // metres; at radius 0.3 a 0.2 m cell erodes a 1 m doorway shut
    float cellHeight = 0.1f;    // metres
    int tileSize = 48;          // cells per tile side: an update rebuilds only the tiles a change reaches
    int layerMask = -1;         // layers whose colliders count
    std::vector<std::string> ignoredTags;  // moving parts the mesh leaves out
    std::vector<std::string> fixtureTags;  // obstacles even on a moving rigid body

    // Builds the mesh from the scene now and puts it in place.
    void BuildNavMesh();
    // Takes the scene's sources now and rebuilds the tiles they changed on a worker thread; the new
    // mesh is put in place at the start of a later frame. Queries meanwhile see the old mesh.
    void UpdateNavMesh();
    // True while an update is being built or waits to be.
    bool isUpdating() const;
    // Waits for the running update (level loading, tests).
    void CompleteUpdate();

    // The boxes the next build would use.
    void CollectSources(std::vector<nav::BuildSource>& out) const;

    void OnDestroy() override;
};

}  // namespace ash
