/*
 * Lays two bodies down in Awake, then in Start deals the objects over the level's places.
 */
#include "game/story/CutSceneScript7.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "game/core/GameManagerScript.h"
#include "game/story/StorySteps.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript7)

void CutSceneScript7::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript7>(t)
        .Field("patient", &CutSceneScript7::patient)
        .Field("corpse", &CutSceneScript7::corpse)
        .Field("waypoints", &CutSceneScript7::waypoints)
        .Field("objects", &CutSceneScript7::objects);
}

void CutSceneScript7::Awake() {
    story::PoseDead(patient.Get());
    story::PoseDead(corpse.Get());
}

void CutSceneScript7::Start() {
    // The level's own list stays whole: a copy is used up by the deal.
    std::vector<Obj> places = waypoints;
    GameManagerScript::RandomPlace(places, objects);
    // Comes after the deal, so the object appears at the place it was given; a list of fewer than
    // two, or an empty slot, is passed over.
    if (objects.size() > 1 && objects[1]) objects[1]->SetActive(true);
}

}  // namespace game
