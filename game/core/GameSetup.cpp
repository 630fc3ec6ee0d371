#include "game/core/GameSetup.h"

#include <string>

#include "engine/core/Debug.h"
#include "engine/core/SceneManager.h"

namespace game {

void RegisterGame() {
    ash::SceneManager::SetBuilder(
        [](int buildIndex) {
            if (buildIndex == 0) return true;  // the loader scene has no objects of its own yet
            ash::Debug::Log("Level " + std::to_string(buildIndex) + " is not available");
            return false;
        },
        kSceneCount);
}

bool StartRun(int level, const std::string& levelFile) {
    if (!levelFile.empty()) {
        ash::Debug::Log("Level file " + levelFile + " cannot be read: level files are not supported yet");
        return false;
    }
    return ash::SceneManager::LoadSceneNow(level < 0 ? 0 : level);
}

RunOutcome CurrentOutcome() {
    RunOutcome o;
    o.level = ash::SceneManager::GetActiveScene().buildIndex;
    if (o.level < 0) o.level = 0;
    return o;
}

}  // namespace game
