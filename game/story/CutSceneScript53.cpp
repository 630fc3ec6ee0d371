/*
 * Poses the bodies and spreads the objects over the spots, once per Start.
 */
#include "game/story/CutSceneScript53.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "game/core/GameManagerScript.h"
#include "game/story/StorySteps.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript53)

void CutSceneScript53::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript53>(t)
        .Field("deads", &CutSceneScript53::deads)
        .Field("waypoints", &CutSceneScript53::waypoints)
        .Field("objects", &CutSceneScript53::objects);
}

void CutSceneScript53::Start() {
    for (const auto& d : deads) story::PoseDead(d.Get());
    // RandomPlace works on a copy, so the waypoints field keeps its spots whatever is done to the
    // list.
    std::vector<ash::Ref<ash::GameObject>> spots = waypoints;
    GameManagerScript::RandomPlace(spots, objects);
}

}  // namespace game
