#include "MonotonicClock.h"

#include <ctime>

namespace orbitest {

std::int64_t MonotonicClock::nowNanoseconds()
{
    timespec now {};
    // CLOCK_MONOTONIC cannot fail on Linux for a valid timespec pointer.
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

} // namespace orbitest
