// A failed check logs where it failed and lets a release build go on with the caller's fallback;
// where checks are fatal (debug builds, the test suites) it stops the program there.
#include <gtest/gtest.h>

#include "engine/core/Check.h"
#include "engine/core/Debug.h"
#include "tests/support/EngineFixture.h"

namespace {

class CheckTest : public ashtest::EngineTest {};

TEST_F(CheckTest, AFailedCheckLogsAndGoesOnUnlessChecksAreFatal) {
    EXPECT_TRUE(ash::ChecksFatal()) << "the test suites make checks fatal";
    ash::SetChecksFatal(false);
    int fallbacks = 0;
    if (!ASH_CHECK(1 + 1 == 2, "arithmetic holds")) ++fallbacks;
    if (!ASH_CHECK(fallbacks > 0, "a fallback was taken")) ++fallbacks;
    EXPECT_EQ(fallbacks, 1);
    EXPECT_TRUE(log.Contains("check failed: a fallback was taken (")) << "no line for the failed check";
    EXPECT_FALSE(log.Contains("arithmetic holds"));
    ash::SetChecksFatal(true);
    EXPECT_DEATH((void)ASH_CHECK(fallbacks == 0, "nothing went wrong"), "check failed: nothing went wrong");
}

}  // namespace
