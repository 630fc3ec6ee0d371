/*
 * Passes the objects and their candidate spots to the shared random placement once, in Start, and
 * keeps no state of its own afterwards.
 */
#include "game/story/CutSceneScript29.h"

#include "engine/core/Reflect.h"
#include "game/story/StorySteps.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript29)

void CutSceneScript29::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript29>(t)
        .Field("waypoints", &CutSceneScript29::waypoints)
        .Field("objects", &CutSceneScript29::objects);
}

void CutSceneScript29::Start() { story::PlaceAtRandom(waypoints, objects); }

}  // namespace game
