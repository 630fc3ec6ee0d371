/*
 * Checks what a run starts with: which level the loader opens for a given save, and what the first
 * level and the registry prefab contain. The loader cases use levels built from specs behind the
 * game's loader as scene 0, while the remaining tests register the game and take the real content
 * through StartRun or InstantiatePrefab. The save or the emptied preferences have to be in place
 * before a load, because the loader and the level start already act on them.
 */
#include "engine/content/Content.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelComponents.h"
#include "game/audio/SoundManager.h"
#include "game/core/AssetsHolder.h"
#include "game/core/CameraConstantWidth.h"
#include "game/core/GameSetup.h"
#include "game/humans/HumanScript.h"
#include "game/persistence/FileSave.h"
#include "game/persistence/PrefKeys.h"
#include "tests/game/core/GameManagerTestSupport.h"

namespace gmtest {
namespace {

enum class Saved { Nothing, Level37, Unreadable, Level0 };
struct LoaderCase {
    Saved saved;
    int opened;
};
class LoaderScene : public GameManagerTest, public ::testing::WithParamInterface<LoaderCase> {};

TEST_P(LoaderScene, OpensTheSavedLevelOrLevelOne) {
    switch (GetParam().saved) {
        case Saved::Nothing: break;
        case Saved::Level37: ASSERT_TRUE(Store().SaveGameWithSaveClass(Record(37, 0))); break;
        // A save that names scene 0, the loader itself; the level expected is 1, as with no save.
        case Saved::Level0: ASSERT_TRUE(Store().SaveGameWithSaveClass(Record(0, 0))); break;
        case Saved::Unreadable:
            // The text is written straight to the save's path, so a file exists but holds no
            // record the store wrote. The loader must then fall back to level 1.
            ASSERT_TRUE(game::SaveSystem::FileSave(game::SaveSystem::FileFormat::Xml)
                            .WriteToFile(Store().FilePath(), "AAAA"));
            break;
    }
    DefineLevel(1, LevelSpec{});
    DefineLevel(37, LevelSpec{});
    UseRealLoader();
    Load(0);
    // A frame has to run before the level the loader asked for becomes the active scene.
    Frames(1);
    EXPECT_EQ(ash::SceneManager::GetActiveScene().buildIndex, GetParam().opened);
    ASSERT_TRUE(GM());
    EXPECT_TRUE(ash::GameObject::Find("Characters/PlayerJason"));
}

INSTANTIATE_TEST_SUITE_P(Saves, LoaderScene,
                         ::testing::Values(LoaderCase{Saved::Nothing, 1}, LoaderCase{Saved::Level37, 37},
                                           LoaderCase{Saved::Unreadable, 1}, LoaderCase{Saved::Level0, 1}));

// The real level files and prefabs: the manager, the registry and the sound manager are there and
// the level start has run.
class GameLevelStart : public ashtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(ash::Application::InitPaths(TempDir()));
        ShareCache();
        // levelRun is a stored preference, so leftovers from an earlier test would spoil the check
        // that level one's first start counts 1. TearDown empties the store again for the next
        // test.
        ash::PlayerPrefs::DeleteAll();
        game::RegisterGame();
    }
    void TearDown() override {
        ash::PlayerPrefs::DeleteAll();
        EngineTest::TearDown();
    }
};

TEST_F(GameLevelStart, LevelOneStartsWithItsManagers) {
    ASSERT_TRUE(game::StartRun(1, ""));
    Frames(2);
    game::GameManagerScript* gm = game::GameManagerScript::instance();
    ASSERT_TRUE(gm);
    EXPECT_EQ(gm->gameObject(), ash::GameObject::Find("GameManager"));
    EXPECT_TRUE(game::SoundManager::instance());
    EXPECT_TRUE(game::SoundManager::instance()->soundSource);
    EXPECT_FALSE(game::SoundManager::instance()->transform()->parent());
    EXPECT_TRUE(gm->AH);
    EXPECT_EQ(gm->player.Get(), ash::GameObject::Find("Characters/PlayerJason"));
    EXPECT_TRUE(gm->navMeshSurface);
    EXPECT_FALSE(gm->zombieList.empty());
    EXPECT_EQ(game::PrefKeys::levelRun.Get(), 1);
    EXPECT_TRUE(gm->noSave);
    EXPECT_EQ(gm->lightMode, 0);
    ash::GameObject* cam = ash::GameObject::Find("Main Camera");
    ASSERT_TRUE(cam);
    EXPECT_TRUE(cam->GetComponent<game::CameraConstantWidth>());
}

TEST_F(GameLevelStart, TheLoaderOpensLevelOneWithoutASave) {
    // A level of -1 begins the run at the loader, whose scene stays active until a frame has run.
    ASSERT_TRUE(game::StartRun(-1, ""));
    EXPECT_EQ(ash::SceneManager::GetActiveScene().buildIndex, 0);
    Frames(1);
    EXPECT_EQ(ash::SceneManager::GetActiveScene().buildIndex, 1);
    EXPECT_TRUE(game::GameManagerScript::instance());
}


TEST_F(GameLevelStart, TheRegistryPrefabAssignsTheTemplatesAndClipSets) {
    // The types a level build registers for the models in the prefabs.
    ash::TypeOf<ash::MeshRenderer>();
    ash::TypeOf<ash::PropModel>();
    ash::TypeOf<ash::HumanoidModel>();
    game::InstallHumans();
    ash::ContentError err;
    ash::GameObject* g = ash::Content::Get().InstantiatePrefab("AssetsHolder", nullptr, err);
    ASSERT_TRUE(g) << err.Line();
    auto* ah = g->GetComponent<game::AssetsHolder>();
    ASSERT_TRUE(ah);
    EXPECT_TRUE(ah->colaTemplate);
    // The sizes are asserted, not just expected, because fixed places such as 24 are read next and
    // would lie outside a shorter list.
    ASSERT_EQ(ah->pickUpObjTemplates.size(), 26u);
    for (size_t i = 0; i < ah->pickUpObjTemplates.size(); ++i) EXPECT_TRUE(ah->pickUpObjTemplates[i]) << i;
    EXPECT_EQ(ah->pickUpObjTemplates[0]->name, "Key");
    EXPECT_EQ(ah->pickUpObjTemplates[24]->name, "CoinPile");
    ASSERT_EQ(ah->pickUpModelTemplates.size(), 23u);
    // Place 0 must be empty, so the loop below starts at 1 and checks the other 22 places.
    EXPECT_FALSE(ah->pickUpModelTemplates[0]);
    for (size_t i = 1; i < ah->pickUpModelTemplates.size(); ++i) EXPECT_TRUE(ah->pickUpModelTemplates[i]) << i;
    for (const auto* clips : {&ah->maleFightAnimClip, &ah->femaleFightAnimClip, &ah->maleMeleeAnimClip,
                              &ah->femaleMeleeAnimClip, &ah->malePrimaryAnimClip, &ah->femalePrimaryAnimClip}) {
        // Each of the six sets, three male and three female, has to hold exactly three clips, none
        // of them empty.
        ASSERT_EQ(clips->size(), 3u);
        for (const auto& c : *clips) EXPECT_TRUE(c);
    }
    // Sprite tables the scene leaves out are the interface's own.
    EXPECT_FALSE(ah->lightSourceSprites.empty());
}

}  // namespace
}  // namespace gmtest
