#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/SoundBanks.h"
#include "engine/core/Debug.h"

namespace {

namespace fs = std::filesystem;
using ash::SoundBanks;

// A small folder of recipes (one good, one refused) and a cache folder beside it, both removed
// after the test.
class SoundCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A case of a parameterised test is named "Test/Case": one folder, not a folder in a folder
        // that would be left behind when this one is removed.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        root_ = fs::temp_directory_path() / ("ashfallow-sound-cache-" + std::to_string(getpid()) + "-" + name);
        fs::remove_all(root_);
        fs::create_directories(root_ / "sounds");
        std::ofstream(root_ / "sounds" / "bank.json") << R"({"banks": {"knocks": [
            {"name": "knock", "length": 0.3, "peak": 0.7, "count": 2,
             "layers": [{"type": "modal", "at": 0, "tune": 1, "modes": [[200, 0.05, 1], [410, 0.03, 0.5]], "amp": 1}]},
            {"name": "broken", "length": 0.2, "layers": [{"type": "nothing-like-this"}]}]}})";
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(cacheDir(), fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }
    std::string folder() const { return (root_ / "sounds").string(); }
    std::string cacheDir() const { return (root_ / "cache").string(); }
    std::string cacheFile() const { return SoundBanks::CacheFile(folder(), cacheDir()); }

    // The clips as loaded with the cache, checked against a synthesis without it.
    void ExpectSameAsSynthesis(const SoundBanks& b) {
        SoundBanks fresh;
        ASSERT_TRUE(fresh.LoadFolder(folder()));
        ASSERT_EQ(b.Bank("knocks").size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const auto& got = b.Bank("knocks")[i];
            const auto& want = fresh.Bank("knocks")[i];
            EXPECT_EQ(got->name, want->name);
            EXPECT_EQ(got->label, want->label);
            EXPECT_EQ(got->frequency, want->frequency);
            EXPECT_EQ(got->samples, want->samples) << "clip " << i;
        }
    }

    fs::path root_;
};

// The first load writes the cache; the second reads it and gets the very same clips, and the
// refused recipe is still reported.
TEST_F(SoundCacheTest, SecondLoadReadsTheSameClipsFromTheCache) {
    {
        SoundBanks first;
        ASSERT_TRUE(first.LoadFolder(folder(), cacheDir()));
        ExpectSameAsSynthesis(first);
    }
    ASSERT_TRUE(fs::exists(cacheFile()));
    const auto written = fs::last_write_time(cacheFile());
    ash::LogCapture log;
    SoundBanks second;
    ASSERT_TRUE(second.LoadFolder(folder(), cacheDir()));
    ExpectSameAsSynthesis(second);
    EXPECT_EQ(fs::last_write_time(cacheFile()), written) << "a good cache is read, not written again";
    EXPECT_TRUE(log.Contains("knocks recipe 1")) << "the refused recipe is reported from the cache too";
    EXPECT_FALSE(log.Contains("synthesising the banks again"));
}

struct Damage {
    const char* name;
    void (*apply)(const std::string& path);
    const char* logged;
};

class SoundCacheDamageTest : public SoundCacheTest, public ::testing::WithParamInterface<Damage> {};

// A damaged, cut or foreign cache file is noticed, the banks are synthesised and the file is
// made good again.
TEST_P(SoundCacheDamageTest, IsNoticedAndRebuilt) {
    {
        SoundBanks first;
        ASSERT_TRUE(first.LoadFolder(folder(), cacheDir()));
    }
    GetParam().apply(cacheFile());
    {
        ash::LogCapture log;
        SoundBanks b;
        ASSERT_TRUE(b.LoadFolder(folder(), cacheDir()));
        ExpectSameAsSynthesis(b);
        EXPECT_TRUE(log.Contains(GetParam().logged)) << GetParam().name;
    }
    ash::LogCapture log;
    SoundBanks again;
    ASSERT_TRUE(again.LoadFolder(folder(), cacheDir()));
    EXPECT_FALSE(log.Contains("synthesising the banks again")) << "the cache was not made good";
}

void FlipAByte(const std::string& path) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(fs::file_size(path) / 2));
    f.put('\x5a');
}
void CutInHalf(const std::string& path) { fs::resize_file(path, fs::file_size(path) / 2); }
void Foreign(const std::string& path) { std::ofstream(path, std::ios::trunc) << "not a cache at all"; }

INSTANTIATE_TEST_SUITE_P(Cache, SoundCacheDamageTest,
                         ::testing::Values(Damage{"FlippedByte", FlipAByte, "is damaged"},
                                           Damage{"CutInHalf", CutInHalf, "is damaged"},
                                           Damage{"Foreign", Foreign, "is not a sound cache"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Changed recipes never read the old clips.
TEST_F(SoundCacheTest, ChangedRecipesAreSynthesisedAgain) {
    {
        SoundBanks first;
        ASSERT_TRUE(first.LoadFolder(folder(), cacheDir()));
    }
    std::ofstream(root_ / "sounds" / "bank.json") << R"({"banks": {"knocks": [
        {"name": "knock", "length": 0.5, "peak": 0.7, "count": 3,
         "layers": [{"type": "modal", "at": 0, "tune": 1.5, "modes": [[300, 0.05, 1]], "amp": 1}]}]}})";
    ash::LogCapture log;
    SoundBanks b;
    ASSERT_TRUE(b.LoadFolder(folder(), cacheDir()));
    ExpectSameAsSynthesis(b);
    EXPECT_TRUE(log.Contains("other recipes"));
}

// A cache that cannot be written costs a log line; the sounds are there all the same.
TEST_F(SoundCacheTest, UnwritableCacheFallsBackToSynthesis) {
    std::ofstream(root_ / "cache") << "a file where the folder should be";
    ash::LogCapture log;
    SoundBanks b;
    ASSERT_TRUE(b.LoadFolder(folder(), cacheDir()));
    ExpectSameAsSynthesis(b);
    EXPECT_TRUE(log.Contains("cannot be written"));
}

}  // namespace
