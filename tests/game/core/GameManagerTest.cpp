/*
 * Runs a GameManagerScript through level starts in small scenes built in memory, then checks the
 * fields, preferences, save record and UI state it leaves behind. Most tests keep one order: store
 * a record or preferences, describe the level with DefineLevel, call Load, and only then inspect
 * objects, because the manager takes its inputs during the load. Calls into the menu are observed
 * through a recording handler and messages through `log`. The manager object outlives a load while
 * the rest of the scene is rebuilt, so pointers to scene objects have to be looked up again after
 * each Load.
 */
#include <chrono>
#include <cmath>
#include <optional>

#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/ui/UI.h"
#include "game/ads/InterstitialAdsManager.h"
#include "game/core/AssetsHolder.h"
#include "game/core/CameraConstantWidth.h"
#include "game/humans/PlayerScript.h"
#include "game/persistence/FileSave.h"
#include "game/persistence/PrefKeys.h"
#include "tests/game/core/GameManagerTestSupport.h"

namespace gmtest {
namespace {

using game::GameManagerScript;
using game::PlayerScript;
namespace PrefKeys = game::PrefKeys;

std::string TextAt(const char* path) {
    ash::GameObject* g = ash::GameObject::Find(path);
    auto* t = g ? g->GetComponent<ash::Text>() : nullptr;
    return t ? t->text : "<none>";
}

TEST_F(GameManagerTest, NextLevelKeepsTheManagerAndProgressAndTakesTheNewLevelsSettings) {
    ASSERT_TRUE(Store().SaveGameWithSaveClass(Record(7, 40)));
    DefineLevel(7, LevelSpec{});
    DefineLevel(8, LevelSpec{2, true, {{"PlayerJason", "human"}, {"PlayerEmily", "human"}}});
    Load(7);
    GameManagerScript* first = GM();
    ASSERT_TRUE(first);
    first->coins = 55;  // earned during the level, not yet saved
    first->isMenu = true;

    Load(8);
    EXPECT_EQ(GM(), first);
    // Build puts a GameManager into each level scene, so the survivor and the copy exist side by
    // side until this frame has run.
    Frames(1);  // the copy goes at the end of its first frame
    EXPECT_EQ(CountRoots("GameManager"), 1);
    // Both values were set on the copy that Build made for level 8; the surviving manager had the
    // defaults of level 7.
    EXPECT_EQ(GM()->lightMode, game::LightMode::lightBackOn);
    EXPECT_TRUE(GM()->twoPlayers);
    // The record is read again at every load: progress is the saved one.
    EXPECT_EQ(GM()->coins, 40);
    // The level shown comes from the record (7), not from the index of the loaded scene (8).
    EXPECT_EQ(GM()->level, 7);
    EXPECT_EQ(TextAt("Canvas/ShopMenuButton/Text"), "40");
    EXPECT_EQ(TextAt("Canvas/LevelText/Text"), "7");
    EXPECT_EQ(GM()->player.Get(), ash::GameObject::Find("Characters/PlayerJason"));
    // With both survivors present Jason becomes the player, and Emily is dressed from her own
    // entries in the record but left uncontrolled.
    ASSERT_TRUE(Survivor("PlayerEmily"));
    EXPECT_TRUE(Survivor("PlayerEmily")->notControlled);
    EXPECT_EQ(Survivor("PlayerEmily")->head, game::HumanScript::Head::ClassicHat);
    EXPECT_EQ(Survivor("PlayerJason")->head, game::HumanScript::Head::BaseballCap);
    EXPECT_EQ(Survivor("PlayerJason")->weapons, (std::vector<std::string>{"Crowbar", "Revolver", ""}));
    EXPECT_EQ(Menu()->calls.back(), "SceneFadeOut out 2");
}

struct WoundCase {
    int level;
    float expected;
};
class JasonWound : public GameManagerTest, public ::testing::WithParamInterface<WoundCase> {};

TEST_P(JasonWound, TwoSurvivorLevelsWeakenJasonFromLevel103) {
    // The record and the scene carry the same number, so these cases do not tell which of the two
    // the rule reads.
    ASSERT_TRUE(Store().SaveGameWithSaveClass(Record(GetParam().level, 0)));
    DefineLevel(GetParam().level, LevelSpec{0, true, {{"PlayerJason", "human"}, {"PlayerEmily", "human"}}});
    Load(GetParam().level);
    EXPECT_NEAR(GM()->JasonHealthAfterWound, GetParam().expected, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Levels, JasonWound, ::testing::Values(WoundCase{102, 0.7f}, WoundCase{103, 0.67f},
                                                              WoundCase{109, 0.49f}));

// The first-attempt coin rule, as the rolls of the engine's generator give it.
std::vector<int> ExpectedDrops(uint32_t seed, const std::vector<Character>& list, bool* survivorRolled,
                               bool* cappedAPositiveRoll) {
    // The result matches the manager only if both use the generator in the same order: one draw
    // for each character, and a second one only when the first is below 0.33. An additional draw
    // anywhere would shift all later rolls.
    ash::Random::InitState(seed);
    std::vector<int> out;
    int sum = 0;
    for (const Character& c : list) {
        int b = 0;
        if (ash::Random::value() < 0.33f) {
            float v = ash::Random::value();
            // The second draw picks the amount by cumulative limits: 0.3 gives 1 coin, 0.7 gives
            // 2, 0.95 gives 3 and 0.995 gives 4.
            b = v < 0.5f ? 1 : v < 0.9f ? 2 : v < 0.99f ? 3 : 4;
            // The roll is added before the survivor check, so a survivor uses up part of the total
            // although 0 is stored for him.
            sum += b;
        }
        bool survivor = c.name.find("Jason") != std::string::npos || c.name.find("Emily") != std::string::npos ||
                        c.name.find("Bill") != std::string::npos;
        // The flags are only ever raised here, so the caller has to pass them in as false.
        if (survivor && b > 0) *survivorRolled = true;
        if (!survivor && b > 0 && sum >= 9) *cappedAPositiveRoll = true;
        // The sum never falls, so once it reaches 9 all later entries are 0. With a sum of 7, a
        // roll of 2 makes 9 and is itself stored as 0, which is why the stored drops add up to 8
        // at most.
        out.push_back(survivor ? 0 : (sum < 9 ? b : 0));
    }
    return out;
}

// Preference i belongs to position i in `commonList`, so the result compares directly with
// ExpectedDrops over a list in the same order.
std::vector<int> StoredDrops(size_t n) {
    std::vector<int> v;
    for (size_t i = 0; i < n; ++i) v.push_back(PrefKeys::GetRnd(static_cast<int>(i)));
    return v;
}

TEST_F(GameManagerTest, FirstAttemptDrawsCoinsUntilNineAndRestartsKeepThem) {
    // Zombies first, then humans, in child order: the survivors sit between zombies in `commonList`.
    LevelSpec spec;
    spec.characters.clear();
    for (int i = 0; i < 8; ++i) spec.characters.push_back({"Zombie" + std::to_string(i), "zombie"});
    spec.characters.push_back({"PlayerJason", "human"});
    spec.characters.push_back({"Nurse", "human", true});
    spec.characters.push_back({"PlayerEmily", "human"});
    for (int i = 8; i < 16; ++i) spec.characters.push_back({"Zombie" + std::to_string(i), "zombie"});
    // Rebuilds the expected order, which decides who gets which roll: the sixteen zombies at 0 to
    // 15, then PlayerJason at 16, Nurse at 17 and PlayerEmily at 18.
    std::vector<Character> common;
    for (const auto& c : spec.characters)
        if (c.tag == "zombie") common.push_back(c);
    for (const auto& c : spec.characters)
        if (c.tag == "human") common.push_back(c);
    DefineLevel(3, spec);
    Load(3);
    ASSERT_EQ(GM()->commonList.size(), common.size());
    EXPECT_EQ(GM()->zombieList.size(), 16u);
    EXPECT_EQ(GM()->humanList.size(), 3u);
    ASSERT_EQ(GM()->karmaPersonagesList.size(), 1u);
    EXPECT_EQ(GM()->karmaPersonagesList[0]->name, "Nurse");
    EXPECT_EQ(PrefKeys::levelRun.Get(), 1);

    // A seed whose rolls show both sides of the rule: a survivor's roll that counts and a later
    // positive roll that gets nothing because the total reached 9.
    uint32_t seed = 0;
    std::vector<int> expected;
    // Stops at the first seed that meets both conditions. Zero means "not found", so the search
    // starts at 1 and the assertion after the loop catches a failed search.
    for (uint32_t s = 1; s < 2000 && !seed; ++s) {
        bool survivorRolled = false, capped = false;
        auto e = ExpectedDrops(s, common, &survivorRolled, &capped);
        if (survivorRolled && capped) seed = s, expected = e;
    }
    ASSERT_NE(seed, 0u);
    // The load above already counted as the first attempt; setting the counter back to 0 makes the
    // next start draw again.
    PrefKeys::levelRun.Set(0);
    ash::Random::InitState(seed);
    // The handler is called directly right after seeding, so building a scene cannot use up random
    // numbers before the rolls.
    GM()->OnSceneLoaded(ash::SceneManager::GetActiveScene());
    EXPECT_EQ(StoredDrops(common.size()), expected);
    int total = 0;
    for (int v : expected) total += v;
    EXPECT_LE(total, 8);

    // A restart keeps the first attempt's drops; the next level draws again.
    ash::Random::InitState(seed + 1);
    // The generator now has another seed, so equal drops show that the stored values were kept
    // rather than drawn again to the same result.
    Load(3);
    EXPECT_EQ(StoredDrops(common.size()), expected);
    EXPECT_EQ(PrefKeys::levelRun.Get(), 2);
    // The counter at 0 is what marks a new level here; the same scene 3 is loaded again and still
    // gets new drops.
    PrefKeys::levelRun.Set(0);
    Load(3);
    EXPECT_NE(StoredDrops(common.size()), expected);
}

// Pairs a screen size with the values expected after the level start: `widthOrHeight` on the
// camera component and `match` on the canvas scaler.
struct ScreenCase {
    int width, height;
    float widthOrHeight, match;
};
class ScreenShape : public GameManagerTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenShape, WideScreensKeepTheVerticalView) {
    // The size has to be set before Load, since the level start chooses the layout from it.
    ash::Camera::SetTargetSize(GetParam().width, GetParam().height);
    DefineLevel(1, LevelSpec{});
    Load(1);
    ash::GameObject* cam = ash::GameObject::Find("Main Camera");
    EXPECT_FLOAT_EQ(cam->GetComponent<game::CameraConstantWidth>()->WidthOrHeight, GetParam().widthOrHeight);
    EXPECT_FLOAT_EQ(ash::GameObject::Find("Canvas")->GetComponent<ash::CanvasScaler>()->matchWidthOrHeight,
                    GetParam().match);
    Frames(2);
    // Either way the authored 60° stays: the portrait layout by construction, the tablet by the rule.
    EXPECT_NEAR(cam->GetComponent<ash::Camera>()->fieldOfView, 60.0f, 1e-3f);
}

// The aspect ratios are 1080 / 1920 = 0.5625 and 1536 / 2048 = 0.75; only the second is treated as
// wide.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenShape,
                         ::testing::Values(ScreenCase{1080, 1920, 0.0f, 0.5f}, ScreenCase{1536, 2048, 1.0f, 0.6f}));

TEST_F(GameManagerTest, ConstantWidthWidensTheViewOnWideScreensWhenAskedTo) {
    // The arguments are a horizontal angle and width divided by height. A square view keeps 90°,
    // while at twice the width the vertical angle is 2 × atan(tan 45° / 2), about 53.13°.
    EXPECT_NEAR(game::CameraConstantWidth::CalcVerticalFov(90.0f, 1.0f), 90.0f, 1e-4f);
    EXPECT_NEAR(game::CameraConstantWidth::CalcVerticalFov(90.0f, 2.0f), 2.0f * std::atan(0.5f) * 180.0f / 3.14159265f,
                1e-3f);
    DefineLevel(1, LevelSpec{});
    Load(1);
    ash::Camera::SetTargetSize(1536, 2048);  // after the level start: the rule keeps width 0
    Frames(2);
    // The 1080 × 1920 width on a 3:4 screen needs a smaller vertical angle.
    float hFov = game::CameraConstantWidth::CalcVerticalFov(60.0f, 1920.0f / 1080.0f);
    // Passing the inverse aspect turned the vertical 60° into the horizontal angle, about 35.98°.
    // Converting that back at 0.75 gives a vertical angle of about 46.83°, the one that keeps the
    // same width in view.
    EXPECT_NEAR(ash::GameObject::Find("Main Camera")->GetComponent<ash::Camera>()->fieldOfView,
                game::CameraConstantWidth::CalcVerticalFov(hFov, 0.75f), 1e-3f);
}

TEST_F(GameManagerTest, SavingJasonWithoutAFileWritesAFreshRecord) {
    DefineLevel(1, LevelSpec{});
    Load(1);
    // No record was stored, and the manager reports this in `noSave`; the save below therefore has
    // no earlier entries to take over.
    EXPECT_TRUE(GM()->noSave);
    PlayerScript* jason = Survivor("PlayerJason");
    jason->head = game::HumanScript::Head::SWATHelmet;
    jason->clothes = game::HumanScript::Clothes::DoctorClothes;
    jason->shoes = game::HumanScript::Shoes::Moccasins;
    jason->weapon = game::HumanScript::Weapon::Lucy;
    jason->weapons = {"Lucy", "", "Shotgun"};
    jason->bullets = {0, 4};
    jason->karma = 5;
    jason->lightSourceNum = 2;
    GM()->coins = 9;
    GM()->SaveGame("Jason");
    EXPECT_TRUE(log.Contains("SaveGame Jason"));

    auto s = GM()->SaveGameFile();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->level, 1);
    EXPECT_EQ(s->coins, 9);
    // Clothing and weapons are stored as the names of their enum values, so renaming one changes
    // what is written to the record.
    EXPECT_EQ(s->JasonWear, (std::vector<game::Text>{"SWATHelmet", "DoctorClothes", "Moccasins"}));
    EXPECT_EQ(s->JasonWeapons, (std::vector<game::Text>{"Lucy", "", "Shotgun"}));
    EXPECT_EQ(s->JasonBullets, (std::vector<int>{0, 4}));
    // The arrays of survivors who were not saved stay unset, which is different from being present
    // but empty.
    EXPECT_FALSE(s->EmilyWear || s->EmilyWeapons || s->EmilyBullets || s->BillWear || s->BillWeapons ||
                 s->BillBullets);
    // The shared arrays have three slots in the order Jason, Emily, Bill. Saving Jason fills slot
    // 0, and the other slots of a fresh record get an empty text, 0 or false.
    EXPECT_EQ(s->currentWeapon, (std::vector<game::Text>{"Lucy", "", ""}));
    EXPECT_EQ(s->karma, (std::vector<int>{5, 0, 0}));
    EXPECT_EQ(s->cola, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(s->lightSourceNum, (std::vector<int>{2, 0, 0}));
    EXPECT_EQ(s->haveShotgunSilencer, (std::vector<bool>{false, false, false}));
}

TEST_F(GameManagerTest, BillKeepsHisStoredShotgunSilencerAndStartsWithLightSourceOne) {
    game::SaveClass r = Record(41, 10);
    r.BillWear = std::vector<game::Text>{"PoliceHat", "PoliceUniform", "DressShoes"};
    r.BillWeapons = std::vector<game::Text>{"BaseballBat", "Revolver", ""};
    r.BillBullets = std::vector<int>{12, 0};
    r.lightSourceNum = std::vector<int>{1, 2, 2};
    r.haveShotgunSilencer = std::vector<bool>{false, false, true};
    ASSERT_TRUE(Store().SaveGameWithSaveClass(r));
    DefineLevel(41, LevelSpec{2, false, {{"PlayerBill", "human"}}, 3});
    Load(41);
    PlayerScript* bill = Survivor("PlayerBill");
    ASSERT_EQ(GM()->player.Get(), bill->gameObject());
    // The record holds 2 for Bill in slot 2, yet the level start gives him light source 1.
    EXPECT_EQ(bill->lightSourceNum, 1);
    // The stored true does not reach the component, so the save further down must not take this
    // false for the real state.
    EXPECT_FALSE(bill->haveShotgunSilencer);
    EXPECT_EQ(bill->head, game::HumanScript::Head::PoliceHat);
    EXPECT_EQ(bill->bullets, (std::vector<int>{12, 0}));
    EXPECT_TRUE(log.Contains("Loadgame Bill"));
    // Light mode 2: his light is out and visible, its lamp off, the toggle greyed.
    EXPECT_EQ(bill->lightSource.Get(), bill->lightSourceObjs[1].Get());
    EXPECT_TRUE(bill->lightSource->activeSelf());
    EXPECT_FALSE(bill->isLightSourceOn);
    EXPECT_FALSE(bill->lightSource->transform()->Find("Light")->gameObject()->activeSelf());
    EXPECT_TRUE(ash::GameObject::Find("Directional Light"));

    GM()->SaveGame("Bill");
    auto s = GM()->SaveGameFile();
    ASSERT_TRUE(s);
    // Bill's slot stays true although his component says false, so the stored silencer survives a
    // save.
    EXPECT_EQ(s->haveShotgunSilencer, (std::vector<bool>{false, false, true}));
    // Unlike the silencer, the light source is written from the component: Bill's slot goes from 2
    // to 1, and slots 0 and 1 stay as they were.
    EXPECT_EQ(s->lightSourceNum, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(s->JasonWear, r.JasonWear);  // the others' entries are taken over
}

TEST_F(GameManagerTest, ARecordLackingAnArrayIsSavedAgainWithAFreshOne) {
    game::SaveClass r = Record(5, 3);
    // The arrays in a record are optional, so one can be missing while the rest of the record is
    // still usable.
    r.lightSourceNum.reset();
    r.haveMagnumSilencer.reset();
    ASSERT_TRUE(Store().SaveGameWithSaveClass(r));
    DefineLevel(5, LevelSpec{});
    Load(5);
    EXPECT_EQ(Survivor("PlayerJason")->lightSourceNum, 0);  // nothing stored: the scene's value
    Survivor("PlayerJason")->lightSourceNum = 2;
    GM()->SaveGame("Jason");
    auto s = GM()->SaveGameFile();
    ASSERT_TRUE(s);
    // Only Jason's slot carries a value; the others start at 0, because the record had nothing to
    // copy for them.
    EXPECT_EQ(s->lightSourceNum, (std::vector<int>{2, 0, 0}));
    EXPECT_EQ(s->haveMagnumSilencer, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(s->karma, r.karma);
}

// The values name three successive stages at which reading can fail: decoding the text, decrypting
// the bytes and parsing the record.
enum class Damage { NotBase64, BadPadding, NotARecord };
class UnreadableSave : public GameManagerTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(UnreadableSave, CountsAsNoSaveAndIsKeptAsideByTheNextSave) {
    // The store's own cipher is used so that the damaged content meets the same key as a real
    // save.
    game::SaveSystem::Cryptography cipher = Store().cryptography();
    std::string inner;
    switch (GetParam()) {
        case Damage::NotBase64: inner = "not*base64!"; break;
        case Damage::BadPadding: {
            // Whole blocks of a cipher text whose last block does not decrypt to valid padding.
            game::SaveSystem::Bytes block(16, 0x5a);
            // Guards the case itself: if this block happened to decrypt under the key, the test
            // would no longer cover bad padding.
            ASSERT_TRUE(game::SaveSystem::Cryptography::Decrypt(block, cipher.Key()).empty());
            inner = game::SaveSystem::Base64Encode(block);
            break;
        }
        // This text encodes and decrypts properly and is well-formed XML, so only the wrong root
        // element can make it fail.
        case Damage::NotARecord: inner = *cipher.EncryptString("<?xml version=\"1.0\"?><Other/>"); break;
    }
    game::SaveSystem::FileSave file(game::SaveSystem::FileFormat::Xml);
    // Writes the raw content to the path the store reads, bypassing the store's own encoding.
    ASSERT_TRUE(file.WriteToFile(Store().FilePath(), inner));

    DefineLevel(12, LevelSpec{});
    Load(12);
    EXPECT_TRUE(GM()->noSave);
    // The scene index is 12, but without a readable record the level falls back to 1.
    EXPECT_EQ(GM()->level, 1);
    EXPECT_TRUE(log.Contains("Error while decrypting: Read ERRORS-file.\n"));

    GM()->SaveGame("Jason");
    EXPECT_TRUE(GM()->SaveGameFile());
    bool keptAside = false;
    // Finding the prefix at position 0 is a starts-with test; the rest of the file name is left
    // open.
    for (const auto& e : std::filesystem::directory_iterator(TempDir()))
        if (e.path().filename().string().rfind("save.xml.unreadable-", 0) == 0) keptAside = true;
    EXPECT_TRUE(keptAside);
}

INSTANTIATE_TEST_SUITE_P(Damages, UnreadableSave,
                         ::testing::Values(Damage::NotBase64, Damage::BadPadding, Damage::NotARecord));

TEST_F(GameManagerTest, AFinishedGameStartsOverWithItsCoinsAndNoAds) {
    // The coins are taken from `shadersQuantity1` and the no-ads flag from `shadersQuantity2`. All
    // four keys must be gone afterwards, or the next start would begin the game over again.
    PrefKeys::gameCompleted.Set(1);
    PrefKeys::shadersQuantity1.Set(321);
    PrefKeys::shadersQuantity2.Set(1);
    PrefKeys::shadersQuantity3.Set(9000);
    DefineLevel(1, LevelSpec{});
    Load(1);
    EXPECT_EQ(GM()->coins, 321);
    EXPECT_TRUE(GM()->noAds);
    EXPECT_EQ(TextAt("Canvas/ShopMenuButton/Text"), "321");
    for (const auto* k : {&PrefKeys::gameCompleted, &PrefKeys::shadersQuantity1, &PrefKeys::shadersQuantity2,
                          &PrefKeys::shadersQuantity3})
        EXPECT_FALSE(k->Has()) << k->name;
    // The test never calls SaveGame, so this record was written by the level start itself. That
    // matters because the keys that held the values have been removed.
    auto s = GM()->SaveGameFile();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->coins, 321);
    EXPECT_TRUE(s->noAds);
    EXPECT_EQ(s->level, 1);

    // With "NoAds" the first frame removes the interstitial component.
    ash::GameObject::Find("GameManager")->AddComponent<game::InterstitialAdsManager>();
    Frames(1);
    EXPECT_FALSE(ash::GameObject::Find("GameManager")->GetComponent<game::InterstitialAdsManager>());
}

TEST_F(GameManagerTest, StoredSettingsSetTheTogglesAndTheHandlerAppliesThem) {
    PrefKeys::isLeftHanded.Set(1);
    PrefKeys::isTurnOffNoiseBar.Set(1);
    DefineLevel(1, LevelSpec{});
    Load(1);
    game::AssetsHolder* ah = GM()->AH.Get();
    ASSERT_TRUE(ah && ah->chooseHandToggle && ah->lowPerformanceToggle && ah->turnOffNoiseBarToggle);
    EXPECT_TRUE(ah->chooseHandToggle->isOn());
    // This setting was not stored, so its toggle stays off and shows that the two others were
    // switched on by their own keys.
    EXPECT_FALSE(ah->lowPerformanceToggle->isOn());
    EXPECT_TRUE(ah->turnOffNoiseBarToggle->isOn());
    EXPECT_FALSE(ah->noiseBarObj->activeSelf());
    EXPECT_FALSE(ah->alcoholButtonObj->activeSelf());
    EXPECT_FALSE(ah->throwColaButtonObj->activeSelf());  // no cans
    EXPECT_FALSE(ah->lightSourceToggleObj->activeSelf());  // a lit level
    // Comparing the whole list also checks that the hand is applied once and before the fade, with
    // no other recorded call.
    EXPECT_EQ(Menu()->calls, (std::vector<std::string>{"ChooseHand", "SceneFadeOut out 2"}));
}

TEST_F(GameManagerTest, ADarkLevelLightsTheCarriedLightAndPutsOutTheLevelsLight) {
    game::SaveClass r = Record(20, 0);
    ASSERT_TRUE(Store().SaveGameWithSaveClass(r));
    // Build leaves all three light sources inactive, so one that is active after the load was
    // switched on by the level start.
    DefineLevel(20, LevelSpec{1, false, {{"PlayerJason", "human"}}, 3});
    Load(20);
    PlayerScript* jason = Survivor("PlayerJason");
    EXPECT_EQ(jason->lightSource.Get(), jason->lightSourceObjs[1].Get());  // stored light source 1
    EXPECT_TRUE(jason->lightSource->activeSelf());
    EXPECT_TRUE(jason->isLightSourceOn);
    EXPECT_FALSE(GM()->AH->directionalLight->activeSelf());
    EXPECT_TRUE(GM()->AH->lightSourceToggleObj->activeSelf());
    // Two cans stored: the cola button shows them.
    EXPECT_TRUE(GM()->AH->throwColaButtonObj->activeSelf());
    EXPECT_EQ(TextAt("Canvas/ThrowColaButton/ColaValue"), "2");
}

TEST_F(GameManagerTest, ATapOnThePlayFieldAsksForInformationUnlessThePopupIsOut) {
    DefineLevel(1, LevelSpec{});
    Load(1);
    Frames(1);
    // Drops the calls recorded during the level start, such as the fade, so that only reactions to
    // input remain.
    Menu()->calls.clear();
    // Pointer events reach the frame the way the platform layer hands them over.
    auto frame = [&] {
        ash::Input::BeginFrame();
        Frames(1);
    };
    // Press and release fall into separate frames, and without the release the second tap would
    // not begin with a new press.
    auto tap = [&] {
        ash::Input::PointerButton(0, true, ash::Vector2{300, 400});
        frame();
        ash::Input::PointerButton(0, false, ash::Vector2{300, 400});
        frame();
    };
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_TRUE(Menu()->calls.empty());  // no press, no work
    tap();
    EXPECT_EQ(Menu()->calls, (std::vector<std::string>{"InfoRayCast"}));
    Menu()->calls.clear();
    // With the weapon buttons and the popup both out, the same tap has to close them and must not
    // ask for information as well.
    GM()->weaponButtonsAppeared = true;
    Menu()->infoMenuActive = true;
    tap();
    EXPECT_EQ(Menu()->calls, (std::vector<std::string>{"WeaponButtonsHideDelayed", "ResetInfoMenu"}));
}

TEST_F(GameManagerTest, APressOnAControlNeverAsksForInformation) {
    // This test needs the real UI and a screen size, because the press has to be matched against a
    // control by its position.
    ash::InstallUI();
    ash::Input::SetScreenSize(1080, 1920);
    DefineLevel(1, LevelSpec{});
    Load(1);
    // A control covering the whole screen.
    ash::GameObject* blocker = ash::GameObject::Create("Blocker", ash::GameObject::Find("Canvas")->transform());
    auto* rt = blocker->AddComponent<ash::RectTransform>();
    // Anchors in opposite corners with a zero `sizeDelta` stretch the rectangle over its parent,
    // so the press at (300, 400) falls inside it.
    rt->anchorMin = ash::Vector2{0, 0};
    rt->anchorMax = ash::Vector2{1, 1};
    rt->sizeDelta = ash::Vector2{0, 0};
    blocker->AddComponent<ash::Image>();
    auto frame = [&] {
        ash::Input::BeginFrame();
        Frames(1);
    };
    frame();
    frame();
    Menu()->calls.clear();
    ash::Input::PointerButton(0, true, ash::Vector2{300, 400});
    frame();
    EXPECT_TRUE(log.Contains("Clicked on button and return"));
    ash::Input::PointerButton(0, false, ash::Vector2{300, 400});
    frame();
    // The touch and a pointer press arrive in the same frame; the touch message has to appear, and
    // neither input may reach the menu.
    ash::Input::TouchEvent(0, ash::TouchPhase::Began, ash::Vector2{300, 400});
    ash::Input::PointerButton(0, true, ash::Vector2{300, 400});
    frame();
    EXPECT_TRUE(log.Contains("Touched button and return"));
    EXPECT_TRUE(Menu()->calls.empty());
}

TEST_F(GameManagerTest, MenusAreParkedHiddenAndCentredAndThePopupButtonsHidden) {
    DefineLevel(1, LevelSpec{});
    Load(1);
    game::AssetsHolder* ah = GM()->AH.Get();
    ASSERT_TRUE(ah->mainMenuObj);
    EXPECT_FALSE(ah->mainMenuObj->activeSelf());
    auto* rt = ah->mainMenuObj->GetComponent<ash::RectTransform>();
    // Build parks the menu at (2200, 40). The level start moves only x to 0 and leaves y at 40.
    EXPECT_FLOAT_EQ(rt->anchoredPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(rt->anchoredPosition.y, 40.0f);
    ASSERT_EQ(ah->weaponButtonObjs.size(), 4u);
    // The first entry stays visible, and the loop checks that the three after it are hidden.
    EXPECT_TRUE(ah->weaponButtonObjs[0]->activeSelf());
    for (size_t i = 1; i < 4; ++i) EXPECT_FALSE(ah->weaponButtonObjs[i]->activeSelf()) << i;
    // Fields bound inside a menu are found before it is hidden.
    EXPECT_TRUE(ah->chooseHandToggle);
}

}  // namespace
}  // namespace gmtest

namespace gmtest {
namespace {

// Stands in for the advert component and counts requests instead of showing anything.
class CountingAds : public game::InterstitialAdsManager {
    ASH_COMPONENT(CountingAds)

public:
    int shown = 0;
    void ShowInterstitialAd() override { ++shown; }
};
ASH_DEFINE_COMPONENT(CountingAds)
void CountingAds::Reflect(ash::TypeInfo& t) { (void)t; }

TEST_F(GameManagerTest, InterstitialsComeAtLevelStartsFromLevelSixAfterTwoMinutesOfPlay) {
    DefineLevel(5, LevelSpec{});
    DefineLevel(7, LevelSpec{});
    ASSERT_TRUE(Store().SaveGameWithSaveClass(Record(7, 0)));
    Load(7);
    // The component sits on the surviving manager object, so the pointer and its count stay valid
    // through the loads below.
    auto* ads = ash::GameObject::Find("GameManager")->AddComponent<CountingAds>();
    Frames(1);
    // Play time adds up across loads: 119 s is below the two minutes at the next start, and 2 s
    // more pass the limit although a level was loaded in between.
    Seconds(119.0f);
    Load(7);
    EXPECT_EQ(ads->shown, 0);
    Seconds(2.0f);
    EXPECT_TRUE(GM()->isInterstitialAdsTime);
    ASSERT_TRUE(Store().SaveGameWithSaveClass(Record(5, 0)));
    // The time is up, but level 5 shows nothing and leaves the flag raised, so the next start at
    // level 7 shows the advert at once.
    Load(5);  // too early in the game
    EXPECT_EQ(ads->shown, 0);
    ASSERT_TRUE(Store().SaveGameWithSaveClass(Record(7, 0)));
    Load(7);
    EXPECT_EQ(ads->shown, 1);
    EXPECT_FALSE(GM()->isInterstitialAdsTime);
    Seconds(60.0f);
    Load(7);
    EXPECT_EQ(ads->shown, 1);  // the timer started again at the advert
}

// 100-ns ticks since 1 January 0001 of a time `hoursAgo` before now, with the UTC kind bit.
std::string StampHoursAgo(double hoursAgo) {
    auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    // One microsecond is 10 ticks and one hour is 3600 × 10,000,000 = 36,000,000,000 ticks. The
    // large constant is the tick count at the Unix epoch, where the system clock starts.
    int64_t ticks = 621355968000000000LL + now * 10 - static_cast<int64_t>(hoursAgo * 36000000000.0);
    // Present tick counts are far below 2^62, so setting this bit leaves the time itself
    // unchanged.
    return std::to_string(ticks | (int64_t(1) << 62));
}

struct AllowanceCase {
    const char* name;
    std::optional<double> hoursAgo;  // none: no stamp
    int stored;
    int expected;
    bool autoLoad;
};
class RewardedAllowance : public GameManagerTest, public ::testing::WithParamInterface<AllowanceCase> {};

TEST_P(RewardedAllowance, IsRefilledAfterTwentyThreeHours) {
    // Automatic loading is set through free functions rather than on the fixture, so it is put
    // into a known state here and restored at the end; the "usedUp" case leaves it off.
    game::SetAutomaticLoading(game::AdKind::Rewarded, true);
    if (GetParam().hoursAgo) PrefKeys::firstRewardedAdWatchDate.Set(StampHoursAgo(*GetParam().hoursAgo));
    PrefKeys::allowedTimesToWatchRewardedAdsInDay.Set(GetParam().stored);
    DefineLevel(1, LevelSpec{});
    Load(1);
    Frames(1);
    EXPECT_EQ(GM()->allowedTimesToWatchRewardedAdsInDay, GetParam().expected);
    EXPECT_EQ(game::AutomaticLoading(game::AdKind::Rewarded), GetParam().autoLoad);
    game::SetAutomaticLoading(game::AdKind::Rewarded, true);
}

// 22.5 and 23.5 hours lie on either side of the 23-hour limit: with 0 stored, the first stays at 0
// and turns loading off, while the second is refilled to 3. A missing stamp refills as well, and a
// fresh one keeps the stored 2.
INSTANTIATE_TEST_SUITE_P(Stamps, RewardedAllowance,
                         ::testing::Values(AllowanceCase{"none", std::nullopt, 0, 3, true},
                                           AllowanceCase{"fresh", 1.0, 2, 2, true},
                                           AllowanceCase{"usedUp", 22.5, 0, 0, false},
                                           AllowanceCase{"expired", 23.5, 0, 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gmtest
