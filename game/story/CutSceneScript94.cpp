/*
 * Waits 1.6 seconds from the start, plays the first speech sound once if the sound manager holds
 * one, then destroys its own object, sound or no sound.
 */
#include "game/story/CutSceneScript94.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "game/audio/SoundManager.h"

namespace game {

ASH_DEFINE_COMPONENT(CutSceneScript94)

void CutSceneScript94::Reflect(ash::TypeInfo& t) { ash::TypeBuilder<CutSceneScript94>{t}; }

void CutSceneScript94::Start() { StartCoroutine(CryRoutine()); }

ash::Routine CutSceneScript94::CryRoutine() {
    co_await ash::WaitForSeconds{kCryDelay};
    SoundManager* sm = SoundManager::instance();
    if (sm && !sm->speachSounds.empty()) sm->PlaySingle(kCryVolume, sm->speachSounds[0]);
    ash::Destroy(gameObject());
}

}  // namespace game
