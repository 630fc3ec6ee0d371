/*
 * Gives save tests a sample record, raw file access and stores that share one path under the
 * test's temporary folder. The text helpers reach the file at SavePath() directly, so a test can
 * inspect or replace its bytes without going through a store.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/persistence/SaveClass.h"
#include "game/persistence/SaveStore.h"
#include "tests/support/EngineFixture.h"

namespace persisttest {

// 18 characters, like the build's pass phrase, but not it.
inline const std::string kPhrase = "test-pass-phrase!!";

// A record that uses every kind of item: null and empty strings, markup characters, negative ints.
inline game::SaveClass FullRecord() {
    using game::Text;
    // Null and "" are separate values here, so a round trip that turns one into the other changes
    // the record.
    return game::SaveClass(
        12, 345, 6789, true, false, true, 42, std::vector<Text>{"Nothing", "Underpants", "FlipFlops"},
        std::vector<Text>{"Crowbar", "Revolver", std::nullopt}, std::vector<int>{7, 0},
        std::vector<Text>{"BaseballCap", "PoliceUniform", "Sneakers"},
        std::vector<Text>{"Fist", std::nullopt, "Shotgun"}, std::vector<int>{0, 4},
        std::vector<Text>{"SWATHelmet", "", "Boots"}, std::vector<Text>{"Lucy & <friends>"}, std::vector<int>{},
        std::vector<Text>{"Crowbar", "Fist", "Lucy"}, std::vector<int>{3, -2, 1}, std::vector<int>{1, 0, 2},
        std::vector<int>{2, 1, 3}, std::vector<bool>{true, false, true}, std::vector<bool>{false, true, true});
}

// A file that cannot be opened gives an empty string, just as an empty file does.
inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteText(const std::string& path, const std::string& text) {
    // The temporary stream closes when this statement ends, so the text is flushed before the
    // caller goes on.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The names in a folder, sorted.
inline std::vector<std::string> FolderNames(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // directory_iterator promises no order; sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

class SaveTest : public ashtest::EngineTest {
protected:
    std::string SavePath() { return TempDir() + "/save.xml"; }
    game::SaveStore Store(const std::string& phrase = kPhrase) { return game::SaveStore(SavePath(), phrase); }
};

}  // namespace persisttest
