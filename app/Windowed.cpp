#include "app/Windowed.h"

#include <cstdio>

namespace app {

int RunWindowed(const Options&) {
    std::fprintf(stderr, "ashfallow: this build has no window yet; run it headless:\n"
                         "  ashfallow --headless --seconds 10\n");
    return 1;
}

}  // namespace app
