// levelmap --gallery: one picture per level and the page that shows them, for one real level.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs the built levelmap program through the shell and judges it by its exit status and the files
// it leaves behind. The helper gives that status, or -1 when the shell itself did not exit
// normally, so a crash of the shell cannot pass for success. The tests use separate folders under
// the test temp directory.
int Levelmap(const std::string& args) {
    const int st = std::system((std::string(LEVELMAP_EXE) + " " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(LevelGallery, WritesAPictureAndTheIndexForALevel) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "gallery";
    // Clears what an earlier run left, so the files found below come from this one.
    std::filesystem::remove_all(dir);
    ASSERT_EQ(Levelmap("--gallery " + dir.string() + " " + ASHFALLOW_SOURCE + "/content/levels/024.json"), 0);

    // A PNG of the map at 16 pixels a cell: 24 cells across.
    std::ifstream png(dir / "024.png", std::ios::binary);
    ASSERT_TRUE(png);
    unsigned char head[24] = {};
    png.read(reinterpret_cast<char*>(head), sizeof head);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head + 1), 3), "PNG");
    // PNG stores the width big-endian at bytes 16 to 19, after the signature and the header
    // chunk's length and type: 384 is 0, 0, 1, 128.
    const unsigned width = head[16] << 24 | head[17] << 16 | head[18] << 8 | head[19];
    EXPECT_EQ(width, 24u * 16u);

    std::ifstream index(dir / "index.html");
    ASSERT_TRUE(index);
    std::stringstream page;
    page << index.rdbuf();
    EXPECT_NE(page.str().find("<img src=\"024.png\""), std::string::npos) << page.str();
    EXPECT_NE(page.str().find("flooded ward"), std::string::npos) << "the level's comment is its caption";
    std::filesystem::remove_all(dir);
}

TEST(LevelGallery, ALevelThatCannotBeReadFailsTheRun) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "gallery-bad";
    EXPECT_NE(Levelmap("--gallery " + dir.string() + " /nonexistent/999.json"), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
