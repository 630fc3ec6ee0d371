/*
 * Supplies the current UTC time in 100-ns ticks, from the system clock or from a replacement held
 * in a function-local static.
 */
#include "game/ads/AdClock.h"

#include <chrono>

namespace game {

namespace {
// Ticks of 100 ns from 1 January 0001 to 1 January 1970.
constexpr int64_t kUnixEpochTicks = 621355968000000000LL;

std::function<int64_t()>& Injected() {
    static std::function<int64_t()> clock;
    return clock;
}
}  // namespace

int64_t NowTicks() {
    if (Injected()) return Injected()();
    auto since = std::chrono::system_clock::now().time_since_epoch();
    // Microseconds times ten are 100-ns ticks: one second adds 10,000,000.
    return kUnixEpochTicks + std::chrono::duration_cast<std::chrono::microseconds>(since).count() * 10;
}

void SetClockForTests(std::function<int64_t()> clock) { Injected() = std::move(clock); }

}  // namespace game
