// The painted pictures' cache in the cache folder: read back as painted, and a damaged, cut,
// foreign or stale file noticed, painted again and made good. The cache folder is the test's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/CacheFile.h"
#include "engine/core/Debug.h"
#include "engine/ui/SpriteLibrary.h"

namespace {

namespace fs = std::filesystem;
using ash::SpriteLibrary;
using ash::SpritePtr;

// Shapes (one sliced, one of several layers, one tinted) and emoji, by table and by content name.
const char* const kNames[] = {"UISprite", "Bar", "StickBase", "JoystickRun", "Checkmark", "Fist", "FistButton", "emoji:\U0001F511"};

struct Looks {
    std::string name;
    int w = 0, h = 0;
    float border[4] = {};
    std::vector<uint8_t> rgba;
    bool operator==(const Looks& o) const {
        return name == o.name && w == o.w && h == o.h && std::equal(border, border + 4, o.border) && rgba == o.rgba;
    }
};

std::vector<Looks> LooksOfAll() {
    std::vector<Looks> out;
    for (const char* n : kNames) {
        SpritePtr s = SpriteLibrary::Find(n);
        Looks l;
        l.name = n;
        if (s && s->image) {
            l.w = s->image->width;
            l.h = s->image->height;
            std::copy(s->border, s->border + 4, l.border);
            l.rgba = s->image->rgba;
        }
        out.push_back(std::move(l));
    }
    return out;
}

class SpriteCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        root_ = fs::temp_directory_path() / ("ashfallow-sprite-cache-" + std::to_string(getpid()) + "-" + name);
        fs::remove_all(root_);
        ASSERT_TRUE(ash::Application::InitPaths(root_.string()));
        SpriteLibrary::Clear();
    }
    void TearDown() override {
        SpriteLibrary::Clear();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    std::string cacheFile() const { return ash::Application::cachePath() + "/sprites.cache"; }

    // A run of the program: the library as at a start, the pictures asked for, the cache saved.
    std::vector<Looks> Run() {
        SpriteLibrary::Clear();
        std::vector<Looks> looks = LooksOfAll();
        SpriteLibrary::SaveCache();
        return looks;
    }
    // A run in which nothing is painted: the cache file is taken away once it has been read, and
    // a picture painted would bring it back when saving.
    bool RunPaintsNothing(std::vector<Looks>& looks) {
        SpriteLibrary::Clear();
        SpriteLibrary::Find(kNames[0]);  // reads the cache
        fs::remove(cacheFile());
        looks = LooksOfAll();
        SpriteLibrary::SaveCache();
        return !fs::exists(cacheFile());
    }

    fs::path root_;
};

TEST_F(SpriteCacheTest, TheNextRunShowsThePicturesPaintedWithoutPaintingThem) {
    const std::vector<Looks> painted = Run();
    ASSERT_TRUE(fs::exists(cacheFile()));
    for (const Looks& l : painted) EXPECT_GT(l.w, 0) << l.name;
    const auto written = fs::last_write_time(cacheFile());
    SpriteLibrary::Clear();
    EXPECT_EQ(LooksOfAll(), painted);
    SpriteLibrary::SaveCache();
    EXPECT_EQ(fs::last_write_time(cacheFile()), written) << "a run that painted nothing new writes nothing";
    std::vector<Looks> read;
    EXPECT_TRUE(RunPaintsNothing(read));
    EXPECT_EQ(read, painted);
}

// A picture first asked for in a later run joins those already kept.
TEST_F(SpriteCacheTest, PicturesPaintedLaterJoinTheCache) {
    SpriteLibrary::Clear();
    SpriteLibrary::Find("Knob");
    SpriteLibrary::SaveCache();
    const std::vector<Looks> all = Run();
    std::vector<Looks> read;
    EXPECT_TRUE(RunPaintsNothing(read));
    EXPECT_EQ(read, all);
    EXPECT_TRUE(SpriteLibrary::Find("Knob"));
}

struct Damage {
    const char* name;
    void (*apply)(const std::string& path);
    const char* logged;
};

void FlipAByte(const std::string& path) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(static_cast<std::streamoff>(fs::file_size(path) / 2));
    const char c = static_cast<char>(f.get());
    f.seekp(static_cast<std::streamoff>(fs::file_size(path) / 2));
    f.put(static_cast<char>(c ^ 0x5a));
}
void CutInHalf(const std::string& path) { fs::resize_file(path, fs::file_size(path) / 2); }
void Foreign(const std::string& path) { std::ofstream(path, std::ios::trunc) << "not a cache at all"; }
void Empty(const std::string& path) { std::ofstream(path, std::ios::trunc); }
void AFolder(const std::string& path) {
    fs::remove(path);
    fs::create_directories(path);
}
// Whole and well formed, but written by another build, or with an emoji font no longer there.
void Rewrite(const std::string& path, uint64_t program, const std::string& font) {
    std::string payload;
    ash::cachefile::PutU64(payload, program);
    ash::cachefile::PutString(payload, font);
    ash::cachefile::PutU64(payload, 0);
    std::string why;
    ASSERT_TRUE(ash::cachefile::Write(path, "ashfallow sprite cache 1\n", payload, why)) << why;
}
void AnotherBuild(const std::string& path) { Rewrite(path, ash::cachefile::ProgramStamp() + 1, ""); }
void AnotherFont(const std::string& path) {
    Rewrite(path, ash::cachefile::ProgramStamp(), "/no/such/folder/NotoColorEmoji.ttf\n10/1.0");
}

class SpriteCacheDamageTest : public SpriteCacheTest, public ::testing::WithParamInterface<Damage> {};

// A cache that cannot be trusted is said so in the log, never shown: the pictures are painted as
// at a first start, and the file is made good again for the run after.
TEST_P(SpriteCacheDamageTest, IsNoticedPaintedAgainAndMadeGood) {
    const std::vector<Looks> painted = Run();
    GetParam().apply(cacheFile());
    {
        ash::LogCapture log;
        SpriteLibrary::Clear();
        EXPECT_EQ(LooksOfAll(), painted) << GetParam().name;
        SpriteLibrary::SaveCache();
        EXPECT_TRUE(log.Contains(GetParam().logged)) << GetParam().name;
        EXPECT_TRUE(log.Contains("painting the pictures again")) << GetParam().name;
    }
    if (fs::is_directory(cacheFile())) return;  // that one can only be logged (below)
    ash::LogCapture log;
    std::vector<Looks> read;
    EXPECT_TRUE(RunPaintsNothing(read)) << "the cache was not made good";
    EXPECT_EQ(read, painted);
    EXPECT_FALSE(log.Contains("painting the pictures again"));
}

INSTANTIATE_TEST_SUITE_P(Cache, SpriteCacheDamageTest,
                         ::testing::Values(Damage{"FlippedByte", FlipAByte, "is damaged"},
                                           Damage{"CutInHalf", CutInHalf, "is damaged"},
                                           Damage{"Foreign", Foreign, "is not a sprite cache"},
                                           Damage{"Empty", Empty, "is not a sprite cache"},
                                           Damage{"AnotherBuild", AnotherBuild, "was painted by another build"},
                                           Damage{"AnotherFont", AnotherFont, "was painted with another emoji font"},
                                           Damage{"AFolderInItsPlace", AFolder, "cannot be written"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
