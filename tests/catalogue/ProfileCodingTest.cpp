// The read profile as the catalogue stores it: never more than 4 KiB a scan, whatever the run
// gave, with rates, slowest reads and marks kept to their stated precision.
#include "catalogue/ProfileCoding.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orbitest {
namespace {

RecordedProfile profileOf(std::size_t bins, std::int64_t binBytes)
{
    RecordedProfile profile;
    profile.positions = MediumPositions;
    profile.binBytes = binBytes;
    for (std::size_t i = 0; i < bins; ++i)
        profile.bins.push_back({ .bytesPerSecond = 1e6 + static_cast<double>(i) * 1000,
            .slowestNs = 1'000'000 + static_cast<std::int64_t>(i),
            .failed = i % 7 == 0,
            .weak = i % 5 == 0,
            .slow = i % 11 == 0 });
    return profile;
}

TEST(ProfileCoding, AProfileOfAThousandBinsRoundTripsToItsPrecision)
{
    const RecordedProfile profile = profileOf(1000, 700 * 1024);
    const std::string stored = encodeProfile(profile);
    EXPECT_LE(stored.size(), MaxStoredProfileBytes);
    const auto back = decodeProfile(stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->positions, MediumPositions);
    EXPECT_EQ(back->binBytes, profile.binBytes);
    ASSERT_EQ(back->bins.size(), profile.bins.size());
    for (std::size_t i = 0; i < profile.bins.size(); ++i) {
        const ProfileBin& a = profile.bins[i];
        const ProfileBin& b = back->bins[i];
        EXPECT_NEAR(b.bytesPerSecond / a.bytesPerSecond, 1.0, 0.001) << i;
        EXPECT_NEAR(static_cast<double>(b.slowestNs) / static_cast<double>(a.slowestNs), 1.0, 0.08) << i;
        EXPECT_EQ(b.failed, a.failed) << i;
        EXPECT_EQ(b.weak, a.weak) << i;
        EXPECT_EQ(b.slow, a.slow) << i;
    }
}

// A profile of many more bins is merged into wider ones: at most 4 KiB, the marks kept, the
// positions covered the same.
TEST(ProfileCoding, MoreBinsThanFitAreMergedKeepingEveryMark)
{
    RecordedProfile profile = profileOf(4096, 2048);
    for (ProfileBin& bin : profile.bins)
        bin.failed = bin.weak = bin.slow = false;
    profile.bins[4000].failed = true;
    const std::string stored = encodeProfile(profile);
    EXPECT_LE(stored.size(), MaxStoredProfileBytes);
    const auto back = decodeProfile(stored);
    ASSERT_TRUE(back);
    EXPECT_LE(back->bins.size(), MaxStoredBins);
    EXPECT_GE(back->binBytes * static_cast<std::int64_t>(back->bins.size()), 4096 * 2048);
    const auto index = static_cast<std::size_t>(4000 * 2048 / back->binBytes);
    EXPECT_TRUE(back->bins[index].failed);
    int marked = 0;
    for (const ProfileBin& bin : back->bins)
        marked += bin.failed ? 1 : 0;
    EXPECT_EQ(marked, 1);
}

TEST(ProfileCoding, BytesThatAreNoProfileAreRefused)
{
    EXPECT_FALSE(decodeProfile(""));
    EXPECT_FALSE(decodeProfile(std::string(16, '\0')));
    std::string stored = encodeProfile(profileOf(10, 2048));
    stored.pop_back();
    EXPECT_FALSE(decodeProfile(stored));
}

} // namespace
} // namespace orbitest
