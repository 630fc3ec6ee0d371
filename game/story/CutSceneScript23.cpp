/*
 * Hands the level's listed people to the shared panic routine, which runs as a coroutine on this
 * component from Start.
 */
#include "game/story/CutSceneScript23.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "game/story/StoryPanic.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript23)

void CutSceneScript23::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript23>(t).Field("people", &CutSceneScript23::people);
}

void CutSceneScript23::Start() { StartCoroutine(story::PanicRunAll(people)); }

}  // namespace game
