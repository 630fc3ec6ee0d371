/*
 * Hands the corpse placed in the level to the shared PoseDead helper when the component awakes,
 * and does nothing after that.
 */
#include "game/story/CutSceneScript14.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "game/story/StorySteps.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript14)

void CutSceneScript14::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript14>(t).Field("corpse", &CutSceneScript14::corpse);
}

void CutSceneScript14::Awake() { story::PoseDead(corpse.Get()); }

}  // namespace game
