/*
 * Poses the listed bodies in Awake and starts one shared panic routine for the living in Start, so
 * PoseDead has been called for the bodies before that routine begins.
 */
#include "game/story/CutSceneScript26.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "game/story/StoryPanic.h"
#include "game/story/StorySteps.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript26)

void CutSceneScript26::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript26>(t)
        .Field("people", &CutSceneScript26::people)
        .Field("deads", &CutSceneScript26::deads);
}

void CutSceneScript26::Awake() {
    for (const Obj& d : deads) story::PoseDead(d.Get());
}

void CutSceneScript26::Start() {
    StartCoroutine(story::PanicRunAll(people));
}

}  // namespace game
