// Feeds arbitrary text to the input timeline reader (the --input FILE of a run). A timeline that
// reads holds events in time order, each at a finite time of 0 or more.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/InputTimeline.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ash::InputTimeline timeline;
    std::string error;
    if (!timeline.Parse(std::string(reinterpret_cast<const char*>(data), size), error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    double last = 0.0;
    for (const auto& e : timeline.events()) {
        if (!std::isfinite(e.t) || e.t < last) __builtin_trap();
        last = e.t;
    }
    return 0;
}
