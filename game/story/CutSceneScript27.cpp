/*
 * Poses the corpse in Awake; Start scatters two groups over their own spots and then draws the
 * exit door that stays active.
 */
#include "game/story/CutSceneScript27.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "game/story/StorySteps.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript27)

void CutSceneScript27::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript27>(t)
        .Field("corpse", &CutSceneScript27::corpse)
        .Field("waypoints1", &CutSceneScript27::waypoints1)
        .Field("waypoints2", &CutSceneScript27::waypoints2)
        .Field("objects1", &CutSceneScript27::objects1)
        .Field("objects2", &CutSceneScript27::objects2)
        .Field("exitDoors", &CutSceneScript27::exitDoors);
}

void CutSceneScript27::Awake() { story::PoseDead(corpse.Get()); }

void CutSceneScript27::Start() {
    story::PlaceAtRandom(waypoints1, objects1);
    story::PlaceAtRandom(waypoints2, objects2);
    // Without doors exitShown keeps its initial -1.
    if (exitDoors.empty()) {
        ash::Debug::Log("CutSceneScript27: no exit doors to choose from");
        return;
    }
    // The upper bound is exclusive, so three doors give 0, 1 or 2.
    exitShown = ash::Random::Range(0, static_cast<int>(exitDoors.size()));
    // Every door present is switched one way or the other, so its active state before Start does
    // not matter.
    for (size_t i = 0; i < exitDoors.size(); ++i)
        if (exitDoors[i]) exitDoors[i]->SetActive(static_cast<int>(i) == exitShown);
}

}  // namespace game
