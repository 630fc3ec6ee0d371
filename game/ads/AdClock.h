#pragma once

#include <cstdint>
#include <functional>

namespace game {

// The wall clock of the rewarded-advert period, as 100-ns ticks since 1 January 0001 (UTC), the
// form "firstRewardedAdWatchDate" stores. Tests put their own clock in.
int64_t NowTicks();
void SetClockForTests(std::function<int64_t()> clock);  // null: the system clock again

inline constexpr int64_t kTicksPerHour = 36000000000LL;
inline constexpr int64_t kTicksMask = 0x3FFFFFFFFFFFFFFFLL;  // the top two bits hold the date-time kind
inline constexpr int64_t kUtcKind = int64_t(1) << 62;

}  // namespace game
