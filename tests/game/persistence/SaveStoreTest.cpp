/*
 * Tests how SaveStore merges one survivor's equipment and the shared progress into the stored
 * record, and how it copies a record back onto a survivor. Three-element arrays hold one entry per
 * survivor in the order Jason, Emily, Bill, while wear, weapons and bullets have separate arrays
 * for each. The saving tests write a record, save one survivor over it and compare the whole
 * result, so an unintended change elsewhere also fails. The loading tests call the static
 * SetPersonageEquipment directly on a record in memory. The remainder covers the level to open,
 * deleting and the default path.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "tests/game/persistence/SaveTestSupport.h"

namespace {

using game::Array;
using game::PersonageEquipment;
using game::SaveClass;
using game::SaveProgress;
using game::SaveStore;
using game::Text;
using persisttest::FullRecord;

// In order: level, coins, score, noAds, isAlcohol, FBLiked and zombiesKilled.
SaveProgress Progress() { return SaveProgress{12, 300, 4500, true, false, true, 77}; }

PersonageEquipment Equipped() {
    PersonageEquipment ps;
    ps.head = "SWATHelmet";
    ps.clothes = "PoliceUniform";
    ps.shoes = "Boots";
    // The null weapon checks that an empty slot is stored as null and not dropped, which would
    // shift the slots after it.
    ps.weapons = {"BaseballBat", "Revolver", std::nullopt};
    ps.bullets = {9, 0};
    ps.weapon = "Revolver";
    ps.karma = 5;
    ps.cola = 2;
    ps.lightSourceNum = 3;
    ps.haveMagnumSilencer = true;
    ps.haveShotgunSilencer = true;
    return ps;
}

class SaveStoreTest : public persisttest::SaveTest {};

TEST_F(SaveStoreTest, SavingJasonWithoutAFileLeavesTheOthersUnsaved) {
    auto store = Store();
    ASSERT_TRUE(store.SaveGame("Jason", Progress(), Equipped()));
    EXPECT_TRUE(log.Contains("SaveGame Jason"));
    auto r = store.SaveGameFile();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->level, 12);
    EXPECT_EQ(r->coins, 300);
    EXPECT_EQ(r->score, 4500);
    EXPECT_TRUE(r->noAds);
    EXPECT_FALSE(r->isAlcohol);
    EXPECT_TRUE(r->FBLiked);
    EXPECT_EQ(r->zombiesKilled, 77);
    // Wear is stored by position: head, clothes, shoes.
    EXPECT_EQ(r->JasonWear, (std::vector<Text>{"SWATHelmet", "PoliceUniform", "Boots"}));
    EXPECT_EQ(r->JasonWeapons, (std::vector<Text>{"BaseballBat", "Revolver", std::nullopt}));
    EXPECT_EQ(r->JasonBullets, (std::vector<int>{9, 0}));
    // The others' own arrays stay null, which marks them as never saved. The shared arrays below
    // cannot be partly absent, so their entries for the others get an empty string, 0 or false.
    for (const Array<Text>* a : {&r->EmilyWear, &r->EmilyWeapons, &r->BillWear, &r->BillWeapons})
        EXPECT_EQ(*a, std::nullopt);
    EXPECT_EQ(r->EmilyBullets, std::nullopt);
    EXPECT_EQ(r->BillBullets, std::nullopt);
    EXPECT_EQ(r->currentWeapon, (std::vector<Text>{"Revolver", "", ""}));
    EXPECT_EQ(r->karma, (std::vector<int>{5, 0, 0}));
    EXPECT_EQ(r->cola, (std::vector<int>{2, 0, 0}));
    EXPECT_EQ(r->lightSourceNum, (std::vector<int>{3, 0, 0}));
    EXPECT_EQ(r->haveMagnumSilencer, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(r->haveShotgunSilencer, (std::vector<bool>{true, false, false}));
}

TEST_F(SaveStoreTest, SavingOneSurvivorKeepsTheOthersFromTheFile) {
    auto store = Store();
    ASSERT_TRUE(store.SaveGameWithSaveClass(FullRecord()));
    PersonageEquipment emily = Equipped();
    // FullRecord has this entry true for Emily, so false makes the save change it visibly.
    emily.haveShotgunSilencer = false;
    ASSERT_TRUE(store.SaveGame("Emily", Progress(), emily));
    auto r = store.SaveGameFile();
    ASSERT_TRUE(r);
    // The expectation starts from the stored record and changes only the shared progress, Emily's
    // own arrays and index 1 of the shared ones. Anything else that differs is a failure.
    SaveClass expected = FullRecord();
    expected.level = 12;
    expected.coins = 300;
    expected.score = 4500;
    expected.noAds = true;
    expected.isAlcohol = false;
    expected.FBLiked = true;
    expected.zombiesKilled = 77;
    expected.EmilyWear = std::vector<Text>{"SWATHelmet", "PoliceUniform", "Boots"};
    expected.EmilyWeapons = emily.weapons;
    expected.EmilyBullets = emily.bullets;
    (*expected.currentWeapon)[1] = "Revolver";
    (*expected.karma)[1] = 5;
    (*expected.cola)[1] = 2;
    (*expected.lightSourceNum)[1] = 3;
    (*expected.haveMagnumSilencer)[1] = true;
    (*expected.haveShotgunSilencer)[1] = false;
    EXPECT_EQ(*r, expected);
}

TEST_F(SaveStoreTest, SavingBillNeverChangesHisShotgunSilencer) {
    auto store = Store();
    // Both stored values are tried, and Bill's equipment carries the opposite each time. A save
    // that wrote his entry would therefore flip it in either round.
    for (bool stored : {true, false}) {
        SaveClass old = FullRecord();
        (*old.haveShotgunSilencer)[2] = stored;
        ASSERT_TRUE(store.SaveGameWithSaveClass(old));
        PersonageEquipment bill = Equipped();
        bill.haveShotgunSilencer = !stored;
        ASSERT_TRUE(store.SaveGame("Bill", Progress(), bill));
        auto r = store.SaveGameFile();
        ASSERT_TRUE(r);
        EXPECT_EQ((*r->haveShotgunSilencer)[2], stored);
        EXPECT_EQ((*r->haveMagnumSilencer)[2], true);  // his other entries are saved
        EXPECT_EQ(r->BillWear, (std::vector<Text>{"SWATHelmet", "PoliceUniform", "Boots"}));
    }
    // Without a stored record his element starts false and stays so.
    store.DeleteSave();
    ASSERT_TRUE(store.SaveGame("Bill", Progress(), Equipped()));
    // His equipment says true here, yet the entry is false, so the fresh value is not taken from
    // him.
    EXPECT_EQ(store.SaveGameFile()->haveShotgunSilencer, (std::vector<bool>{false, false, false}));
}

// A stored record that lacks one of the per-survivor arrays is saved again with a fresh one.
using Member = std::function<void(SaveClass&)>;
struct MissingArray {
    const char* name;
    // Removes or shortens one array before the record is stored.
    Member drop;
    Member expectFresh;  // sets the expected array: fresh values plus Jason's entry
};

class SaveOverRecordLacking : public persisttest::SaveTest, public ::testing::WithParamInterface<MissingArray> {};

TEST_P(SaveOverRecordLacking, GetsAFreshArray) {
    auto store = Store();
    SaveClass old = FullRecord();
    // Only the stored copy loses the array. The expectation below starts from a new full record,
    // so its index 0 can be set without a check for null.
    GetParam().drop(old);
    ASSERT_TRUE(store.SaveGameWithSaveClass(old));
    ASSERT_TRUE(store.SaveGame("Jason", Progress(), Equipped()));
    auto r = store.SaveGameFile();
    ASSERT_TRUE(r);

    SaveClass expected = FullRecord();
    expected.level = 12;
    expected.coins = 300;
    expected.score = 4500;
    expected.noAds = true;
    expected.isAlcohol = false;
    expected.FBLiked = true;
    expected.zombiesKilled = 77;
    expected.JasonWear = std::vector<Text>{"SWATHelmet", "PoliceUniform", "Boots"};
    expected.JasonWeapons = Equipped().weapons;
    expected.JasonBullets = Equipped().bullets;
    (*expected.currentWeapon)[0] = "Revolver";
    (*expected.karma)[0] = 5;
    (*expected.cola)[0] = 2;
    (*expected.lightSourceNum)[0] = 3;
    (*expected.haveMagnumSilencer)[0] = true;
    (*expected.haveShotgunSilencer)[0] = true;
    // Runs last because it replaces the whole array, including the entry for Jason set just above.
    GetParam().expectFresh(expected);
    EXPECT_EQ(*r, expected);
}

// For colaShort the stored array is {8}: saving Jason overwrites index 0 with 2, and filling up to
// three entries adds 0 and 0, giving {2, 0, 0}. The empty karma array ends the same way with
// Jason's 5 in front. Neither may lead to a write past the end of the array.
INSTANTIATE_TEST_SUITE_P(
    Arrays, SaveOverRecordLacking,
    ::testing::Values(
        MissingArray{"currentWeapon", [](SaveClass& s) { s.currentWeapon.reset(); },
                     [](SaveClass& s) { s.currentWeapon = std::vector<Text>{"Revolver", "", ""}; }},
        MissingArray{"karma", [](SaveClass& s) { s.karma.reset(); },
                     [](SaveClass& s) { s.karma = std::vector<int>{5, 0, 0}; }},
        MissingArray{"cola", [](SaveClass& s) { s.cola.reset(); },
                     [](SaveClass& s) { s.cola = std::vector<int>{2, 0, 0}; }},
        MissingArray{"lightSourceNum", [](SaveClass& s) { s.lightSourceNum.reset(); },
                     [](SaveClass& s) { s.lightSourceNum = std::vector<int>{3, 0, 0}; }},
        MissingArray{"haveMagnumSilencer", [](SaveClass& s) { s.haveMagnumSilencer.reset(); },
                     [](SaveClass& s) { s.haveMagnumSilencer = std::vector<bool>{true, false, false}; }},
        MissingArray{"haveShotgunSilencer", [](SaveClass& s) { s.haveShotgunSilencer.reset(); },
                     [](SaveClass& s) { s.haveShotgunSilencer = std::vector<bool>{true, false, false}; }},
        // A shortened array keeps what it has and is filled up with fresh entries.
        MissingArray{"karmaShort", [](SaveClass& s) { s.karma = std::vector<int>{}; },
                     [](SaveClass& s) { s.karma = std::vector<int>{5, 0, 0}; }},
        MissingArray{"colaShort", [](SaveClass& s) { s.cola = std::vector<int>{8}; },
                     [](SaveClass& s) { s.cola = std::vector<int>{2, 0, 0}; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveStoreTest, AnyOtherPersonageChangesNoSurvivor) {
    auto store = Store();
    ASSERT_TRUE(store.SaveGameWithSaveClass(FullRecord()));
    // Names are matched with case, so the lower-case form is no survivor. The shared progress is
    // still saved.
    ASSERT_TRUE(store.SaveGame("jason", Progress(), Equipped()));
    // Level, noAds and FBLiked are not set here because the full record already has the values
    // that Progress carries; changing either helper would break this.
    SaveClass expected = FullRecord();
    expected.coins = 300;
    expected.score = 4500;
    expected.isAlcohol = false;
    expected.zombiesKilled = 77;
    EXPECT_EQ(store.SaveGameFile(), expected);
}

TEST_F(SaveStoreTest, LoadingJasonTakesEveryEntry) {
    PersonageEquipment ps = Equipped();
    // No file is involved: the record is passed in and the equipment is changed in place.
    SaveStore::SetPersonageEquipment(FullRecord(), game::kJason, ps);
    EXPECT_TRUE(log.Contains("Loadgame Jason"));
    PersonageEquipment expected;
    expected.head = "Nothing";
    expected.clothes = "Underpants";
    expected.shoes = "FlipFlops";
    expected.weapons = {"Crowbar", "Revolver", std::nullopt};
    expected.bullets = {7, 0};
    expected.weapon = "Crowbar";
    expected.karma = 3;
    expected.cola = 1;
    expected.lightSourceNum = 2;
    expected.haveMagnumSilencer = true;
    // Jason's equipment had this true beforehand, so a stored false must overwrite it and not
    // merely be skipped.
    expected.haveShotgunSilencer = false;
    EXPECT_EQ(ps, expected);
}

TEST_F(SaveStoreTest, EmilyNeverSavedKeepsHerEquipmentButTakesLightAndSilencers) {
    SaveClass save = FullRecord();
    // The missing wear array alone marks her as never saved. Her weapons and bullets are still in
    // the record but must not be taken.
    save.EmilyWear.reset();
    PersonageEquipment ps = Equipped();
    SaveStore::SetPersonageEquipment(save, game::kEmily, ps);
    PersonageEquipment expected = Equipped();
    // Light source and silencers are read from index 1 regardless of that mark.
    expected.lightSourceNum = 1;
    expected.haveMagnumSilencer = false;
    expected.haveShotgunSilencer = true;
    EXPECT_EQ(ps, expected);
}

TEST_F(SaveStoreTest, LoadingBillSetsLightSourceOneAndLeavesHisShotgunSilencer) {
    SaveClass save = FullRecord();
    (*save.lightSourceNum)[2] = 3;
    (*save.haveShotgunSilencer)[2] = true;
    PersonageEquipment ps = Equipped();
    ps.lightSourceNum = 0;
    // Starts as the opposite of the stored true, so the check below can tell that loading left it
    // alone.
    ps.haveShotgunSilencer = false;
    ps.haveMagnumSilencer = false;
    SaveStore::SetPersonageEquipment(save, game::kBill, ps);
    EXPECT_TRUE(log.Contains("Loadgame Bill"));
    EXPECT_EQ(ps.lightSourceNum, 1);
    EXPECT_FALSE(ps.haveShotgunSilencer);
    EXPECT_TRUE(ps.haveMagnumSilencer);
    EXPECT_EQ(ps.head, "SWATHelmet");
    // A stored empty item replaces the police uniform; it counts as a value, unlike a null.
    EXPECT_EQ(ps.clothes, std::string());
    EXPECT_EQ(ps.weapons, (std::vector<Text>{"Lucy & <friends>"}));
    EXPECT_EQ(ps.weapon, "Lucy");

    // Bill never saved: his light source stays his own.
    save.BillWear.reset();
    // Set back to 0, since the load above left it at 1 and the check could not tell the
    // difference.
    ps.lightSourceNum = 0;
    SaveStore::SetPersonageEquipment(save, game::kBill, ps);
    EXPECT_EQ(ps.lightSourceNum, 0);
}

TEST_F(SaveStoreTest, LoadingFromARecordWithoutArraysChangesNothing) {
    SaveClass bare;
    bare.level = 4;
    // Index 0 exists, so Jason reads 1. Emily's index 1 and Bill's index 2 lie past the end and
    // must leave their karma as it was.
    bare.karma = std::vector<int>{1};  // shorter than the survivor index
    for (int who : {game::kJason, game::kEmily, game::kBill}) {
        PersonageEquipment ps = Equipped();
        SaveStore::SetPersonageEquipment(bare, who, ps);
        if (who == game::kJason) {
            EXPECT_EQ(ps.karma, 1);
            // Put back after its own check, so that the one comparison below serves for all three
            // survivors.
            ps.karma = Equipped().karma;
        }
        EXPECT_EQ(ps, Equipped()) << who;
    }
}

struct LevelCase {
    std::optional<int> stored;  // none: no save file
    int opens;
};

class LoaderLevel : public persisttest::SaveTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LoaderLevel, OpensTheSavedLevelOrLevelOne) {
    auto store = Store();
    if (GetParam().stored) {
        // Without a stored level this step is skipped and no file exists when the level is asked
        // for.
        SaveClass r = FullRecord();
        r.level = *GetParam().stored;
        ASSERT_TRUE(store.SaveGameWithSaveClass(r));
    }
    EXPECT_EQ(store.LevelToOpen(), GetParam().opens);
}

// Levels 1 to 110 are opened as stored, both ends included. The neighbours 0 and 111 and the
// negative number fall back to level 1 and are not moved to the nearest valid level.
INSTANTIATE_TEST_SUITE_P(Levels, LoaderLevel,
                         ::testing::Values(LevelCase{std::nullopt, 1}, LevelCase{12, 12}, LevelCase{1, 1},
                                           LevelCase{110, 110}, LevelCase{0, 1}, LevelCase{111, 1},
                                           LevelCase{-3, 1}));

TEST_F(SaveStoreTest, DeleteSaveRemovesTheFile) {
    auto store = Store();
    ASSERT_TRUE(store.SaveGameWithSaveClass(FullRecord()));
    store.DeleteSave();
    EXPECT_TRUE(log.Contains("Savegame deleted"));
    EXPECT_FALSE(std::filesystem::exists(SavePath()));
    // With the file gone the stored level 12 is forgotten and the game starts again at level 1.
    EXPECT_EQ(store.LevelToOpen(), 1);
}

TEST_F(SaveStoreTest, DefaultStoreUsesSaveXmlInThePersistentDataFolder) {
    // The paths must be set before the default store is made, as its file path is compared with
    // the persistent data folder.
    ASSERT_TRUE(ash::Application::InitPaths(TempDir()));
    ShareCache();
    SaveStore store;
    EXPECT_EQ(store.FilePath(), ash::Application::persistentDataPath() + "/save.xml");
    ASSERT_TRUE(store.SaveGameWithSaveClass(FullRecord()));
    EXPECT_TRUE(std::filesystem::exists(TempDir() + "/save.xml"));
    // A second default store finds the same file and reads level 12 from it, so nothing depends on
    // the first object.
    EXPECT_EQ(SaveStore().LevelToOpen(), 12);
}

}  // namespace
