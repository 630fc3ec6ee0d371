/*
 * Checks that the typed preference keys and the raw PlayerPrefs store agree on names, defaults and
 * values. The tests write through one side and read through the other, so a misspelled key shows
 * up as a lost value. The integer keys share one parameterized test, while the float, string and
 * numbered keys have their own. The fixture empties the store before and after each test, which
 * the checks of defaults depend on.
 */
#include <gtest/gtest.h>

#include "engine/core/PlayerPrefs.h"
#include "game/persistence/PrefKeys.h"
#include "tests/support/EngineFixture.h"

namespace {

using ash::PlayerPrefs;
namespace keys = game::PrefKeys;

class PrefKeysTest : public ashtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Clearing comes after the base set-up, and TearDown mirrors it by clearing before the
        // base tear-down.
        PlayerPrefs::DeleteAll();
    }
    void TearDown() override {
        PlayerPrefs::DeleteAll();
        EngineTest::TearDown();
    }
};

// Each key as the store spells it, with the default a first start reads.
struct IntCase {
    const keys::IntKey* key;
    const char* name;
    int firstStart;
};

class IntKeys : public PrefKeysTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(IntKeys, SpelledAsStoredWithTheirDefault) {
    const auto& c = GetParam();
    // Has must still be false after this Get: reading a default may not store it.
    EXPECT_EQ(c.key->Get(), c.firstStart);
    EXPECT_FALSE(c.key->Has());
    // 7 differs from the default 0, so reading it back proves the key looks under this exact name.
    // Set and Delete are then checked in the other direction, through the raw name.
    PlayerPrefs::SetInt(c.name, 7);
    EXPECT_EQ(c.key->Get(), 7);
    c.key->Set(1);
    EXPECT_EQ(PlayerPrefs::GetInt(c.name), 1);
    c.key->Delete();
    EXPECT_FALSE(PlayerPrefs::HasKey(c.name));
}

INSTANTIATE_TEST_SUITE_P(
    All, IntKeys,
    ::testing::Values(IntCase{&keys::isLeftHanded, "isLeftHanded", 0},
                      IntCase{&keys::isLowPerformance, "isLowPerformance", 0},
                      IntCase{&keys::isTurnOffNoiseBar, "isTurnOffNoiseBar", 0},
                      IntCase{&keys::isHelpOff, "isHelpOff", 0},
                      IntCase{&keys::isCutSceneShowed, "isCutSceneShowed", 0},
                      IntCase{&keys::levelRun, "levelRun", 0},
                      IntCase{&keys::allowedTimesToWatchRewardedAdsInDay, "allowedTimesToWatchRewardedAdsInDay", 0},
                      IntCase{&keys::gameCompleted, "gameCompleted", 0},
                      IntCase{&keys::shadersQuantity1, "shadersQuantity1", 0},
                      IntCase{&keys::shadersQuantity2, "shadersQuantity2", 0},
                      IntCase{&keys::shadersQuantity3, "shadersQuantity3", 0},
                      IntCase{&keys::shadersQuality, "shadersQuality", 0},
                      IntCase{&keys::shadersQuality2, "shadersQuality2", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefKeysTest, VolumesStartAtHalfEffectsAndFullMusic) {
    EXPECT_FLOAT_EQ(keys::soundVol.Get(), 0.5f);
    EXPECT_FLOAT_EQ(keys::musicVol.Get(), 1.0f);
    keys::soundVol.Set(0.25f);
    keys::musicVol.Set(0.0f);  // a stored zero is not the default
    // The fallback of -1 would come back if the key had been stored under another spelling.
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("soundVol", -1.0f), 0.25f);
    EXPECT_FLOAT_EQ(keys::musicVol.Get(), 0.0f);
}

TEST_F(PrefKeysTest, RewardedAdDateIsAbsentUntilWritten) {
    EXPECT_FALSE(keys::firstRewardedAdWatchDate.Has());
    EXPECT_EQ(keys::firstRewardedAdWatchDate.Get(), "");
    // The value is kept as text; its digits are too many for the 32-bit range of an ordinary int.
    keys::firstRewardedAdWatchDate.Set("5249231036854775807");
    EXPECT_EQ(PlayerPrefs::GetString("firstRewardedAdWatchDate"), "5249231036854775807");
}

TEST_F(PrefKeysTest, CoinDropKeysAreRndAndTheCharacterIndex) {
    EXPECT_EQ(keys::RndName(1), "rnd1");
    // An index that was not written reads as 0.
    EXPECT_EQ(keys::GetRnd(3), 0);
    keys::SetRnd(3, 2);
    // A two-digit index shows that the whole number is appended in decimal: 12 gives "rnd12",
    // apart from "rnd3".
    keys::SetRnd(12, 1);
    EXPECT_EQ(PlayerPrefs::GetInt("rnd3"), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("rnd12"), 1);
    EXPECT_EQ(keys::GetRnd(3), 2);
}

}  // namespace
