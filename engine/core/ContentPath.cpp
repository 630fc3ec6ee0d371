#include "engine/core/ContentPath.h"

#include <cstdlib>

#ifndef ASHFALLOW_SOURCE_DIR
#define ASHFALLOW_SOURCE_DIR "."
#endif

namespace ash {

const std::string& ContentRoot() {
    static const std::string root = [] {
        const char* env = std::getenv("ASHFALLOW_CONTENT");
        return std::string(env && *env ? env : ASHFALLOW_SOURCE_DIR "/content");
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
