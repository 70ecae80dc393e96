#include "platform/MonotonicClock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace orbitest {
namespace {

std::int64_t systemNanoseconds(clockid_t id)
{
    timespec now {};
    clock_gettime(id, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The time limit must never see a block take negative or enormous time because the wall clock
// was set: the clock's readings lie between two readings of CLOCK_MONOTONIC in nanoseconds. A
// clock on the time of day, or in other units, lies far outside (decades, or factors of 1000).
TEST(MonotonicClock, ReadsTheMonotonicClockInNanoseconds)
{
    MonotonicClock clock;
    for (int i = 0; i < 3; ++i) {
        const std::int64_t before = systemNanoseconds(CLOCK_MONOTONIC);
        const std::int64_t reading = clock.nowNanoseconds();
        const std::int64_t after = systemNanoseconds(CLOCK_MONOTONIC);
        EXPECT_LE(before, reading);
        EXPECT_LE(reading, after);
    }
    // Not the time of day, which CLOCK_MONOTONIC only equals on a machine booted in 1970.
    EXPECT_GT(systemNanoseconds(CLOCK_REALTIME) - clock.nowNanoseconds(), 1'000'000'000LL * 3600 * 24 * 365);
}

} // namespace
} // namespace orbitest
