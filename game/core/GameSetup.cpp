#include "game/core/GameSetup.h"

#include "game/core/AssetsHolder.h"

#include <cstdio>
#include <string>

#include "engine/content/Content.h"
#include "game/core/LevelBuilder.h"
#include "game/core/LevelFile.h"
#include "engine/core/ContentPath.h"
#include "engine/core/Debug.h"
#include "engine/core/SceneManager.h"

// The engine modules a level is made of; each is part of the build once its folder has landed.
#if __has_include("engine/physics/Physics.h")
#include "engine/physics/Physics.h"
#define ASH_GAME_HAS_PHYSICS 1
#endif
#if __has_include("engine/nav/NavMesh.h")
#include "engine/nav/NavMesh.h"
#define ASH_GAME_HAS_NAV 1
#endif
#if __has_include("engine/anim/AnimationSystem.h")
#include "engine/anim/AnimationSystem.h"
#define ASH_GAME_HAS_ANIM 1
#endif
#if __has_include("engine/ui/UI.h")
#include "engine/ui/UI.h"
#define ASH_GAME_HAS_UI 1
#endif
#include "game/core/CoreRegistration.h"
#include "game/core/GameManagerScript.h"

namespace game {

namespace {

// A level file given on the command line, built in place of the level it says it is.
struct LevelFileOverride {
    int level = -1;
    std::string path;
};
LevelFileOverride& Override() {
    static LevelFileOverride o;
    return o;
}

bool BuildGameScene(int buildIndex) {
    if (buildIndex == 0) return BuildLoaderScene();
    std::string path = buildIndex == Override().level ? Override().path : LevelPath(buildIndex);
    ash::ContentError err;
    game::LevelKit kit;
    game::LevelData level;
    if (!game::ReadLevelKit(ash::ContentPath("levels/kit.json"), kit, err) ||
        !game::ReadLevelFile(path, kit, level, err)) {
        if (err.where.empty() && err.problem == "file not found or not readable")
            err.problem = "level " + std::to_string(buildIndex) + " is missing (file not found or not readable)";
        ash::Debug::Log(err.Line());
        return false;
    }
    if (level.level != 0 && level.level != buildIndex) {
        ash::Debug::Log(path + ": level: the file is for level " + std::to_string(level.level) + ", not " +
                        std::to_string(buildIndex));
        return false;
    }
    if (!game::BuildLevel(level, kit, err)) {
        ash::Debug::Log(err.Line());
        return false;
    }
    return true;
}

}  // namespace

std::string LevelPath(int level) {
    char name[32];
    std::snprintf(name, sizeof name, "levels/%03d.json", level);
    return ash::ContentPath(name);
}

void RegisterGame() {
    // Simulation modules run headless as well as in a window; rendering, audio and the interface
    // are installed by the program that shows and plays them.
#ifdef ASH_GAME_HAS_PHYSICS
    ash::InstallPhysics();
#endif
#ifdef ASH_GAME_HAS_NAV
    ash::InstallNavigation();
#endif
#ifdef ASH_GAME_HAS_ANIM
    ash::InstallAnimation();
#endif
#ifdef ASH_GAME_HAS_UI
    // Every level carries the canvas; its controls work headless too (input replays press them).
    ash::InstallUI();
#endif
    ash::InstallContent();
    RegisterCoreComponents();
    ash::SceneManager::SetBuilder(BuildGameScene, kSceneCount);
}

bool StartRun(int level, const std::string& levelFile) {
    Override() = LevelFileOverride{};
    if (!levelFile.empty()) {
        // The file says which level it stands for; without that it plays as the level asked for, or level 1.
        game::LevelKit kit;
        game::LevelData data;
        ash::ContentError err;
        if (!game::ReadLevelKit(ash::ContentPath("levels/kit.json"), kit, err) ||
            !game::ReadLevelFile(levelFile, kit, data, err)) {
            ash::Debug::Log(err.Line());
            return false;
        }
        int index = data.level > 0 ? data.level : (level > 0 ? level : 1);
        if (index >= kSceneCount) {
            ash::Debug::Log(levelFile + ": level: there is no level " + std::to_string(index));
            return false;
        }
        Override() = LevelFileOverride{index, levelFile};
        return ash::SceneManager::LoadSceneNow(index);
    }
    if (level >= kSceneCount) {
        ash::Debug::Log("level " + std::to_string(level) + " does not exist: levels are 1 to " +
                        std::to_string(kSceneCount - 1));
        return false;
    }
    return ash::SceneManager::LoadSceneNow(level < 0 ? 0 : level);
}

RunOutcome CurrentOutcome() {
    RunOutcome o;
    o.level = ash::SceneManager::GetActiveScene().buildIndex;
    if (o.level < 0) o.level = 0;
    if (GameManagerScript* gm = GameManagerScript::instance()) {
        auto live = [](const auto& list) {
            int n = 0;
            for (const auto& entry : list) n += entry ? 1 : 0;
            return n;
        };
        o.zombies = live(gm->zombieList);
        o.humans = live(gm->humanList);
        if (gm->playerIsDead) o.result = "lost";
        if (AssetsHolder* ah = gm->AH.Get(); ah && ah->winMenuObj && ah->winMenuObj->activeSelf()) o.result = "won";
    }
    return o;
}

}  // namespace game
