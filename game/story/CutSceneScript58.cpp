/*
 * Passes the carrier to the shared hint routine, or logs a line and starts nothing when the
 * reference is empty, so the routine never begins without a zombie.
 */
#include "game/story/CutSceneScript58.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "game/story/StorySteps.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript58)

void CutSceneScript58::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<CutSceneScript58>(t).Field("keyZombie", &CutSceneScript58::keyZombie);
}

void CutSceneScript58::Start() {
    if (!keyZombie) {
        ash::Debug::Log("CutSceneScript58: no key carrier; the level has no key");
        return;
    }
    StartCoroutine(story::KeyCarrierHintRoutine(keyZombie, kHintDelay, true));
}

}  // namespace game
