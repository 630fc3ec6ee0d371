// The program in a window (under the test display): the letterboxed picture in any window shape,
// the remembered window size, and F12's screenshot into the pictures folder.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "engine/core/PlayerPrefs.h"
#include "game/persistence/DesktopPrefKeys.h"

namespace {

namespace fs = std::filesystem;

struct WindowedResult {
    int status = -1;
    std::string out;
};

// The program with `env` before it on the shell's line; no display: skipped by the caller.
WindowedResult Windowed(const std::string& env, const std::string& args) {
    WindowedResult r;
    // A sanitizer build's leak check cannot name what the system's GL driver leaves when the
    // closing window unloads it (the module is gone by then), so windowed runs skip it; the same
    // game code is leak-checked in the headless runs.
    FILE* p = popen(("ASAN_OPTIONS=detect_leaks=0 " + env + " " ASHFALLOW_EXE " --offline " + args + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

bool HaveDisplay() { return std::getenv("DISPLAY") && *std::getenv("DISPLAY"); }

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    bool Black(int x, int y) const {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        return p[0] < 4 && p[1] < 4 && p[2] < 4;
    }
    // A column (or row) all black: a bar beside the picture.
    bool BlackColumn(int x) const {
        for (int y = 0; y < h; ++y)
            if (!Black(x, y)) return false;
        return true;
    }
    bool BlackRow(int y) const {
        for (int x = 0; x < w; ++x)
            if (!Black(x, y)) return false;
        return true;
    }
};

Picture Load(const std::string& path) {
    Picture pic;
    int n = 0;
    unsigned char* data = stbi_load(path.c_str(), &pic.w, &pic.h, &n, 3);
    if (data) pic.rgb.assign(data, data + static_cast<size_t>(pic.w) * pic.h * 3), stbi_image_free(data);
    return pic;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class WindowedRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HaveDisplay()) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
        dir = ::testing::TempDir() + "ashfallow-windowed-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty() && !HasFailure()) fs::remove_all(dir);
    }
    std::string dir;
};

// The portrait picture keeps its 9:16 shape in a wide window and a tall one: black bars fill the
// rest, the bars are even on both sides, and the picture between them is drawn.
struct Shape {
    const char* name;
    int w, h;
};
void PrintTo(const Shape& s, std::ostream* os) { *os << s.name << " " << s.w << "x" << s.h; }
class Letterbox : public WindowedRun, public ::testing::WithParamInterface<Shape> {};

TEST_P(Letterbox, PictureKeepsItsProportionsBetweenBlackBars) {
    const Shape s = GetParam();
    const std::string shot = dir + "/shot.png";
    WindowedResult run = Windowed("", "--level 1 --seed 1 --data-dir " + dir + " --size " + std::to_string(s.w) + "x" +
                               std::to_string(s.h) + " --screenshot " + shot + " --at 2");
    ASSERT_EQ(run.status, 0) << run.out;
    Picture pic = Load(shot);
    ASSERT_EQ(pic.w, s.w);
    ASSERT_EQ(pic.h, s.h);
    // Measure the picture: the span between the all-black bars.
    const bool wide = s.w * 16 > s.h * 9;
    const int along = wide ? pic.w : pic.h;
    int first = 0, last = along - 1;
    auto bar = [&](int i) { return wide ? pic.BlackColumn(i) : pic.BlackRow(i); };
    while (first < along && bar(first)) ++first;
    while (last > first && bar(last)) --last;
    const int span = last - first + 1;
    const float expected = wide ? s.h * 9.0f / 16.0f : s.w * 16.0f / 9.0f;
    EXPECT_NEAR(span, expected, 3.0f) << "picture from " << first << " to " << last;
    EXPECT_NEAR(first, along - 1 - last, 2) << "bars of unequal width";
    EXPECT_GT(first, 20) << "no bars";
}

INSTANTIATE_TEST_SUITE_P(Windows, Letterbox,
                         ::testing::Values(Shape{"Wide", 1280, 720}, Shape{"Tall", 540, 1200}, Shape{"Square", 800, 800}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowedRun, TheWindowComesBackAtTheSizeItWasLeft) {
    ash::PlayerPrefs::Open(dir);
    game::DesktopPrefKeys::windowWidth.Set(700);
    game::DesktopPrefKeys::windowHeight.Set(640);
    ash::PlayerPrefs::Close();
    const std::string shot = dir + "/shot.png";
    WindowedResult run = Windowed("", "--level 1 --data-dir " + dir + " --screenshot " + shot + " --at 0.5");
    ASSERT_EQ(run.status, 0) << run.out;
    Picture pic = Load(shot);
    EXPECT_EQ(pic.w, 700);
    EXPECT_EQ(pic.h, 640);
}

TEST_F(WindowedRun, F12WritesAScreenshotIntoThePicturesFolder) {
    const std::string pictures = dir + "/My Pictures";
    std::ofstream(dir + "/press.json") << R"([{"t": 0.5, "key": "f12"}])";
    WindowedResult run = Windowed("XDG_PICTURES_DIR='" + pictures + "'", "--level 3 --data-dir " + dir + " --input " + dir +
                                                                   "/press.json --screenshot " + dir + "/end.png --at 1.5");
    ASSERT_EQ(run.status, 0) << run.out;
    int shots = 0;
    std::string name;
    if (fs::is_directory(pictures))
        for (const auto& e : fs::directory_iterator(pictures)) ++shots, name = e.path().filename().string();
    ASSERT_EQ(shots, 1);
    EXPECT_EQ(name.rfind("ashfallow-", 0), 0u) << name;
    EXPECT_EQ(Load(pictures + "/" + name).w, 540);
    EXPECT_NE(ReadAll(dir + "/ashfallow.log").find("Screenshot written to " + pictures + "/ashfallow-"), std::string::npos);
}

// The pictures kept in the cache folder look as painted: a start that paints them (and keeps them),
// a start that reads them, and a start whose cache was damaged show the very same frame. Each
// start has its own data folder (the first start's story), the cache is carried over.
TEST_F(WindowedRun, PicturesFromTheCacheLookAsPainted) {
    auto start = [&](const std::string& name) {
        const std::string data = dir + "/" + name;
        WindowedResult run =
            Windowed("", "--level 1 --seed 1 --data-dir " + data + " --screenshot " + data + "/shot.png --at 0.5");
        EXPECT_EQ(run.status, 0) << run.out;
        return Load(data + "/shot.png");
    };
    const Picture painted = start("painted");
    const std::string cache = dir + "/painted/cache/sprites.cache";
    ASSERT_TRUE(fs::exists(cache));
    fs::create_directories(dir + "/read/cache");
    fs::copy_file(cache, dir + "/read/cache/sprites.cache");
    const Picture read = start("read");
    ASSERT_GT(painted.w, 0);
    EXPECT_EQ(read.rgb, painted.rgb) << "a picture from the cache differs from the painted one";
    EXPECT_EQ(ReadAll(dir + "/read/ashfallow.log").find("sprites:"), std::string::npos) << ReadAll(dir + "/read/ashfallow.log");

    fs::create_directories(dir + "/damaged/cache");
    fs::copy_file(cache, dir + "/damaged/cache/sprites.cache");
    {
        std::fstream f(dir + "/damaged/cache/sprites.cache", std::ios::in | std::ios::out | std::ios::binary);
        const auto at = static_cast<std::streamoff>(fs::file_size(cache) / 3);
        f.seekg(at);
        const char c = static_cast<char>(f.get());
        f.seekp(at);
        f.put(static_cast<char>(c ^ 0x5a));
    }
    const Picture damaged = start("damaged");
    EXPECT_EQ(damaged.rgb, painted.rgb);
    EXPECT_NE(ReadAll(dir + "/damaged/ashfallow.log").find("is damaged; painting the pictures again"), std::string::npos);
}

}  // namespace
