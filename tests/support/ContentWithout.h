#pragma once

// A copy of the game's content with some level files left out, for tests of what a player meets
// at a level that is not built: every other file is a link to the real one, so the copy costs
// nothing and follows the real content. Whether a level exists then no longer depends on which
// levels have been authored so far.

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>
#include <system_error>

#include "engine/core/ContentPath.h"

namespace ashtest {

class ContentWithout {
public:
    // Builds the copy under `dir` (emptied first) without levels/NNN.json of each of `levels`.
    ContentWithout(const std::string& dir, std::initializer_list<int> levels) : root_(dir + "/content") {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::remove_all(root_, ec);
        fs::create_directories(root_ + "/levels");
        const fs::path real = ash::ContentRoot();
        std::set<std::string> hidden;
        for (int l : levels) {
            char name[16];
            std::snprintf(name, sizeof name, "%03d.json", l);
            hidden.insert(name);
        }
        for (const auto& e : fs::directory_iterator(real)) {
            if (e.path().filename() == "levels") continue;
            const fs::path to = fs::path(root_) / e.path().filename();
            if (e.is_directory()) fs::create_directory_symlink(e.path(), to);
            else fs::create_symlink(e.path(), to);
        }
        for (const auto& e : fs::directory_iterator(real / "levels"))
            if (!hidden.count(e.path().filename().string()))
                fs::create_symlink(e.path(), fs::path(root_) / "levels" / e.path().filename());
    }
    ~ContentWithout() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    ContentWithout(const ContentWithout&) = delete;
    ContentWithout& operator=(const ContentWithout&) = delete;

    const std::string& root() const { return root_; }

private:
    std::string root_;
};

// The copy, read by this process while the object lives.
class PlayFromContentWithout : public ContentWithout {
public:
    PlayFromContentWithout(const std::string& dir, std::initializer_list<int> levels) : ContentWithout(dir, levels) {
        ash::SetContentRoot(root());
    }
    ~PlayFromContentWithout() { ash::SetContentRoot({}); }
};

}  // namespace ashtest
