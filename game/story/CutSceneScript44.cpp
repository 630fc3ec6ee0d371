/*
 * Sets a level's opening state in one pass of Start, with no coroutine: the body is posed first,
 * then the lift reference goes to the shared helper that opens it.
 */
#include "game/story/CutSceneScript44.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "game/story/StoryElevator.h"
#include "game/story/StorySteps.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript44)

void CutSceneScript44::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript44>(t)
        .Field("corpse", &CutSceneScript44::corpse)
        .Field("elevator", &CutSceneScript44::elevator);
}

void CutSceneScript44::Start() {
    story::PoseDead(corpse.Get());
    story::OpenElevator(elevator);
}

}  // namespace game
