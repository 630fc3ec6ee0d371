#include "engine/core/ContentPath.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

#ifndef ASHFALLOW_SOURCE_DIR
#define ASHFALLOW_SOURCE_DIR "."
#endif
// The installed content seen from the installed program's folder (the build's install layout).
#ifndef ASHFALLOW_DATA_FROM_BIN
#define ASHFALLOW_DATA_FROM_BIN "../share/ashfallow"
#endif

namespace ash {

namespace {

// The installed content folder next to the running program, or empty when this program is not an
// installed one (a build tree, a test).
std::string InstalledContent() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const fs::path data = (exe.parent_path() / ASHFALLOW_DATA_FROM_BIN).lexically_normal();
    // The prefab folder marks a whole content tree, not a stray folder of the same name.
    return fs::is_directory(data / "prefabs", ec) ? data.string() : std::string();
}

std::string& RootOverride() {
    static std::string root;
    return root;
}

}  // namespace

void SetContentRoot(std::string root) { RootOverride() = std::move(root); }

const std::string& ContentRoot() {
    if (!RootOverride().empty()) return RootOverride();
    static const std::string root = [] {
        const char* env = std::getenv("ASHFALLOW_CONTENT");
        if (env && *env) return std::string(env);
        if (std::string installed = InstalledContent(); !installed.empty()) return installed;
        return std::string(ASHFALLOW_SOURCE_DIR "/content");
    }();
    return root;
}

std::string ContentPath(std::string_view relative) {
    std::string p = ContentRoot();
    if (!relative.empty() && relative.front() != '/') p += '/';
    p += relative;
    return p;
}

}  // namespace ash
