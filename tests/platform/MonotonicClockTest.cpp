#include "platform/MonotonicClock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace orbitest {
namespace {

TEST(MonotonicClock, CountsNanosecondsForward)
{
    MonotonicClock clock;
    const std::int64_t before = clock.nowNanoseconds();
    const timespec pause { 0, 20'000'000 };
    ::nanosleep(&pause, nullptr);
    const std::int64_t after = clock.nowNanoseconds();
    // At least the pause passed: the unit is the nanosecond, not the microsecond or second.
    EXPECT_GE(after - before, 20'000'000);
}

} // namespace
} // namespace orbitest
