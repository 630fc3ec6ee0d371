// The preference store: persistence only after a save, defaults, case, a damaged file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/PlayerPrefs.h"
#include "tests/support/EngineFixture.h"

using namespace ash;

namespace {

// Takes the preference store through cycles of opening, writing and reopening in a temporary
// directory, and judges what reached the disk by reading it back. A cycle ends either in Abandon,
// which drops unsaved changes, or in Close, which saves them. The store is reached through static
// calls, so its state is not tied to a fixture object and must be released in tear-down.
class PlayerPrefsTest : public ashtest::EngineTest {
protected:
    void TearDown() override {
        // Each test ends with the store open, so it is dropped, without saving, before the base
        // fixture is torn down.
        PlayerPrefs::Abandon();
        EngineTest::TearDown();
    }
};

TEST_F(PlayerPrefsTest, ValuesSurviveARestartOnlyWhenSaved) {
    ASSERT_TRUE(PlayerPrefs::Open(TempDir()));
    PlayerPrefs::SetInt("level", 7);
    PlayerPrefs::SetFloat("soundVol", 0.25f);
    PlayerPrefs::SetString("language", "Russian");
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetInt("unsaved", 1);
    PlayerPrefs::Abandon();  // a crash: the unsaved change is lost

    ASSERT_TRUE(PlayerPrefs::Open(TempDir()));
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 7);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("soundVol"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetString("language"), "Russian");
    EXPECT_FALSE(PlayerPrefs::HasKey("unsaved"));

    // Neither this deletion nor the new key is followed by Save, so the reopen below shows that
    // Close wrote both.
    PlayerPrefs::DeleteKey("level");
    PlayerPrefs::SetInt("coins", 3);
    PlayerPrefs::Close();  // a clean exit saves
    ASSERT_TRUE(PlayerPrefs::Open(TempDir()));
    EXPECT_FALSE(PlayerPrefs::HasKey("level"));
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 3);
}

TEST_F(PlayerPrefsTest, MissingKeysGiveTheDefaultAndKeysAreCaseSensitive) {
    ASSERT_TRUE(PlayerPrefs::Open(TempDir()));
    EXPECT_EQ(PlayerPrefs::GetInt("nothing", 42), 42);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("nothing", 0.5f), 0.5f);
    EXPECT_EQ(PlayerPrefs::GetString("nothing", "x"), "x");
    PlayerPrefs::SetInt("Level", 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("level"));
    EXPECT_EQ(PlayerPrefs::GetInt("level", -1), -1);
    // "Level" holds the integer 1; it is not converted to 1.0, and the default 9.0 comes back.
    EXPECT_EQ(PlayerPrefs::GetFloat("Level", 9.0f), 9.0f) << "a key of another type reads as missing";
}

TEST_F(PlayerPrefsTest, ADamagedStoreIsMovedAsideAndAFreshOneUsed) {
    std::string path = TempDir() + "/prefs.db";
    {
        // The inner scope closes the stream, so the bytes are in the file before Open reads it.
        std::ofstream f(path, std::ios::binary);
        f << "this is not a database, just some bytes that happen to be here ................";
    }
    ASSERT_TRUE(PlayerPrefs::Open(TempDir()));
    EXPECT_TRUE(log.Contains("is damaged"));
    bool aside = false;
    // Searching with rfind from position 0 matches only at the start of the name, so whatever
    // follows the dash does not matter.
    for (auto& e : std::filesystem::directory_iterator(TempDir()))
        aside |= e.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0;
    EXPECT_TRUE(aside) << "the damaged file is kept for inspection";
    PlayerPrefs::SetInt("level", 2);
    EXPECT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(TempDir()));
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 2);
}

}  // namespace
