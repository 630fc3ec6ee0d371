/*
 * Deals two groups of objects over their own waypoint lists, leaves one exit door showing and
 * starts the panic of one member of the first group. A missing door list or a short first group is
 * only logged, and the rest of the set-up still runs.
 */
#include "game/story/CutSceneScript18.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "game/core/GameManagerScript.h"
#include "game/story/StoryPanic.h"
#include "game/story/StorySteps.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript18)

void CutSceneScript18::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript18>(t)
        .Field("corpse", &CutSceneScript18::corpse)
        .Field("waypoints1", &CutSceneScript18::waypoints1)
        .Field("waypoints2", &CutSceneScript18::waypoints2)
        .Field("objects1", &CutSceneScript18::objects1)
        .Field("objects2", &CutSceneScript18::objects2)
        .Field("exitDoors", &CutSceneScript18::exitDoors);
}

void CutSceneScript18::Awake() { story::PoseDead(corpse.Get()); }

void CutSceneScript18::Start() {
    GameManagerScript::RandomPlace(waypoints1, objects1);
    GameManagerScript::RandomPlace(waypoints2, objects2);
    if (exitDoors.empty()) {
        ash::Debug::Log("CutSceneScript18: no exit doors to choose from");
    } else {
        // The draw is an index into exitDoors, 0 or 1 for two doors; the loop then switches that
        // door on and the others off.
        const int shown = ash::Random::Range(0, static_cast<int>(exitDoors.size()));
        for (size_t i = 0; i < exitDoors.size(); ++i)
            if (exitDoors[i]) exitDoors[i]->SetActive(static_cast<int>(i) == shown);
    }
    // kPanicking is an index, so with its value of 5 the group needs at least six entries.
    if (objects1.size() > kPanicking) StartCoroutine(story::PanicRunAll({objects1[kPanicking]}));
    else ash::Debug::Log("CutSceneScript18: the first group has no sixth member; nobody panics");
}

}  // namespace game
