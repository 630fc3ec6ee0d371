#include "game/core/GameSetup.h"

#include "game/core/AssetsHolder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/content/Content.h"
#include "game/core/LevelBuilder.h"
#include "game/core/LevelFile.h"
#include "engine/core/Application.h"
#include "engine/core/ContentPath.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/Debug.h"
#include "engine/core/SceneManager.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/Physics.h"
#include "engine/ui/UI.h"
#include "game/core/CoreRegistration.h"
#include "game/core/GameManagerScript.h"
#include "game/persistence/Cryptography.h"
#include "game/persistence/SavePassPhrase.h"
#include "game/persistence/SaveStore.h"
#include "game/ui/Localization.h"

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

// Set while a run's first scene loads: a level asked for on the command line that does not
// exist is an error there (the program says so and ends), not a screen to show.
bool& StartingRun() {
    static bool starting = false;
    return starting;
}

bool LevelFileExists(int level) {
    std::error_code ec;
    return level >= 1 && level < kSceneCount && std::filesystem::is_regular_file(LevelPath(level), ec);
}

bool BuildGameScene(int buildIndex) {
    if (buildIndex == 0) return BuildLoaderScene();
    std::string path = buildIndex == Override().level ? Override().path : LevelPath(buildIndex);
    ash::ContentError err;
    game::LevelKit kit;
    game::LevelData level;
    if (!game::ReadLevelKit(ash::ContentPath("levels/kit.json"), kit, err) ||
        !game::ReadLevelFile(path, kit, level, err)) {
        bool missing = err.where.empty() && err.problem == "file not found or not readable";
        if (missing) err.problem = "level " + std::to_string(buildIndex) + " is missing (file not found or not readable)";
        ash::Debug::Log(err.Line());
        // Reached in play (the next-level button, or the loader opening the saved level): the
        // player gets a screen that says so instead of an empty one.
        if (missing && !StartingRun()) return BuildMissingLevelScene(buildIndex);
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

// The run's first scene, loaded at once. A level asked for by number is the one being played
// whatever level the save is at: the manager counts from it (the heads-up level number, the next
// level) as it does from a level reached in play.
bool LoadFirstScene(int index) {
    StartingRun() = true;
    bool ok = ash::SceneManager::LoadSceneNow(index);
    StartingRun() = false;
    if (GameManagerScript* gm = GameManagerScript::instance(); ok && gm && index >= 1 && gm->level != index) {
        gm->level = index;
        if (ash::GameObject* label = ash::GameObject::Find("Canvas/LevelText/Text"))
            if (auto* text = label->GetComponent<ash::Text>()) text->text = std::to_string(index);
    }
    return ok;
}

}  // namespace

int PlayableLevelBefore(int level) {
    for (int l = std::min(level, kSceneCount) - 1; l >= 1; --l)
        if (LevelFileExists(l)) return l;
    return 0;
}

bool BuildMissingLevelScene(int level) {
    ash::ContentError err;
    ash::GameObject* canvas = ash::Content::Get().Instantiate(ash::Json::Object({{"prefab", "MissingLevel"}}),
                                                              "missing level " + std::to_string(level), nullptr, err);
    if (!canvas) {
        ash::Debug::Log(err.Line());
        return false;
    }
    auto setText = [&](const char* path, const std::string& text) {
        if (ash::Transform* t = canvas->transform()->Find(path))
            if (auto* label = t->gameObject()->GetComponent<ash::Text>()) label->text = text;
    };
    auto onClick = [&](const char* path, std::function<void()> fn) {
        if (ash::Transform* t = canvas->transform()->Find(path))
            if (auto* button = t->gameObject()->GetComponent<ash::Button>()) button->onClick.AddListener(std::move(fn));
    };
    setText("Panel/Title", Txt("UI/LevelNum", level));
    // The panel promises the progress is waiting only when the level's completion was saved.
    setText("Panel/Text", SaveStore::lastWriteFailed() ? Txt("UI/LevelNotBuiltUnsaved", level) : Txt("UI/LevelNotBuilt", level));
    setText("Panel/QuitButton/Text", Txt("UI/Quit"));
    const int back = PlayableLevelBefore(level);
    if (ash::Transform* b = canvas->transform()->Find("Panel/BackButton")) {
        b->gameObject()->SetActive(back > 0);
        setText("Panel/BackButton/Text", Txt("UI/PlayLevelAgain", back));
    }
    onClick("Panel/BackButton", [back] {
        // The run goes on from the last level there is, so the save (which each level start reads
        // its level from) points there again; coins, score and equipment stay as saved.
        if (GameManagerScript* gm = GameManagerScript::instance()) {
            if (std::optional<SaveClass> save = gm->SaveGameFile()) {
                save->level = back;
                gm->SaveGameWithSaveClass(*save);
            }
            gm->level = back;
        } else {
            SaveStore store(SaveStore().FilePath(), SaveSystem::Cryptography{SaveSystem::SavePassPhrase()}.Key());
            if (std::optional<SaveClass> save = store.SaveGameFile()) {
                save->level = back;
                store.SaveGameWithSaveClass(*save);
            }
        }
        ash::Time::timeScale = 1.0f;
        ash::SceneManager::LoadScene(back);
    });
    onClick("Panel/QuitButton", [] { ash::Application::Quit(); });
    return true;
}

std::string LevelPath(int level) {
    char name[32];
    std::snprintf(name, sizeof name, "levels/%03d.json", level);
    return ash::ContentPath(name);
}

void RegisterGame() {
    // Simulation modules run headless as well as in a window; rendering, audio and the interface
    // are installed by the program that shows and plays them.
    ash::InstallPhysics();
    ash::InstallNavigation();
    ash::InstallAnimation();
    // Every level carries the canvas; its controls work headless too (input replays press them).
    ash::InstallUI();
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
        return LoadFirstScene(index);
    }
    if (level >= kSceneCount) {
        ash::Debug::Log("level " + std::to_string(level) + " does not exist: levels are 1 to " +
                        std::to_string(kSceneCount - 1));
        return false;
    }
    return LoadFirstScene(level < 0 ? 0 : level);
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
    } else if (ash::GameObject* over = ash::GameObject::Find("Canvas/GameOverMenu"); over && over->activeInHierarchy()) {
        // The closing scene, which has no game manager: the game is over once its menu is up.
        o.result = "ended";
    }
    return o;
}

}  // namespace game
