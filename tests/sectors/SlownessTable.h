#pragma once

// One table of stalls for the three kinds of reading (SlownessTest.cpp, SlownessSurfaceTest.cpp):
// one read of 2 KiB stalled; what the one rule must call it.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace orbitest::test {

inline constexpr std::int64_t Ms = 1'000'000;

enum class Expected { Fast, Weak, Slow };

struct Stall {
    std::int64_t stallNs;
    int waitSeconds;
    Expected expected;

    friend void PrintTo(const Stall& c, std::ostream* os) { *os << c.stallNs / Ms << " ms, wait " << c.waitSeconds; }
};

inline constexpr std::int64_t StalledBlock = 10; // the 2 KiB block (sector) that stalls

// 0.1 s is fast; 0.3 s weak; beyond the wait setting slow, within it weak.
inline const auto StallTable = ::testing::Values(Stall { 100 * Ms, 1, Expected::Fast },
    Stall { 100 * Ms, 3, Expected::Fast }, Stall { 300 * Ms, 1, Expected::Weak }, Stall { 300 * Ms, 2, Expected::Weak },
    Stall { 300 * Ms, 3, Expected::Weak }, Stall { 1500 * Ms, 1, Expected::Slow },
    Stall { 1500 * Ms, 2, Expected::Weak }, Stall { 1500 * Ms, 3, Expected::Weak },
    Stall { 3000 * Ms, 1, Expected::Slow }, Stall { 3000 * Ms, 2, Expected::Slow },
    Stall { 3000 * Ms, 3, Expected::Weak }, Stall { 4000 * Ms, 1, Expected::Slow },
    Stall { 4000 * Ms, 2, Expected::Slow }, Stall { 4000 * Ms, 3, Expected::Slow });

inline std::string stallName(const ::testing::TestParamInfo<Stall>& item)
{
    return std::to_string(item.param.stallNs / Ms) + "ms_wait" + std::to_string(item.param.waitSeconds);
}

} // namespace orbitest::test
