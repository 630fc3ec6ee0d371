/*
 * Loads the level that the save store picks as soon as the component awakes.
 */
#include "game/persistence/LevelLoader.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneManager.h"
#include "game/persistence/SaveStore.h"

namespace game {

ASH_DEFINE_COMPONENT(LevelLoader)

void LevelLoader::Reflect(ash::TypeInfo& t) { (void)t; }

void LevelLoader::Awake() {
    // The default store only supplies the path.
    SaveStore store(SaveStore().FilePath(), cryptography.Key());
    ash::SceneManager::LoadScene(store.LevelToOpen());
}

}  // namespace game
