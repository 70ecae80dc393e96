// The signs of decline of a disc's latest scan against its earlier ones: each rule, what must
// not set it off, and where each sign is said to lie.
#include "catalogue/Decline.h"

#include <gtest/gtest.h>

#include <functional>

namespace orbitest {
namespace {

// Each case builds a latest scan and its earlier ones, gives both to declineOf and expects either
// no finding or exactly one, with its rule and place. The helpers start from the same healthy scan
// and change one aspect, so a case sets off one rule at most. Sizes are in bytes while places are
// told in sectors: a bin is 10 sectors of 2048 bytes, so bin i covers sectors 10i to 10i + 9. The
// text of a position is tested apart at the end.
constexpr std::int64_t BinBytes = 10 * 2048;

// A healthy surface scan: 100 bins of ten sectors at 10 MB/s, nothing failed.
ScanForDecline healthy(const char* date = "2026-01-01T00:00:00Z")
{
    ScanForDecline scan;
    scan.date = date;
    scan.command = "surface";
    scan.driveModel = "DVDRW GH24NSD1";
    scan.profile.positions = MediumPositions;
    scan.profile.binBytes = BinBytes;
    // 100 bins of 10 sectors make a medium of sectors 0 to 999, so bin indexes passed to the
    // helpers must stay below 100.
    scan.profile.bins.assign(100, ProfileBin { .bytesPerSecond = 10e6 });
    return scan;
}

ScanForDecline fullScan(std::vector<std::string> failed, const char* command = "full", bool stopped = false)
{
    ScanForDecline scan = healthy();
    scan.command = command;
    scan.stopped = stopped;
    // A walk over files has its positions along the reads, not on the medium. The command and the
    // stopped flag decide whether such a scan, as an earlier one, can vouch that an entry was
    // readable.
    scan.profile.positions = WalkPositions;
    scan.failedEntries = std::move(failed);
    return scan;
}

struct DeclineCase {
    const char* name;
    // Called in the test body, so the scans are built when the case runs and not when it is
    // registered.
    std::function<ScanForDecline()> latest;
    std::function<std::vector<ScanForDecline>()> earlier;
    const char* rule; // nullptr: no sign of decline
    // Left empty it matches whatever place is found, as an empty string is found at position 0 of
    // every string.
    const char* where = ""; // a part of the first finding's where
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DeclineCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const DeclineCase& c, std::ostream* out)
{
    *out << c.name;
}

class Decline : public ::testing::TestWithParam<DeclineCase> { };

TEST_P(Decline, IsFoundWhereItLies)
{
    const DeclineCase& c = GetParam();
    const std::vector<DeclineFinding> findings = declineOf(c.latest(), c.earlier());
    if (!c.rule) {
        // The message is evaluated only when the check fails, which means there is a finding, so
        // front() is never called on an empty list.
        EXPECT_TRUE(findings.empty()) << findings.front().rule << ": " << findings.front().what;
        return;
    }
    // Here too the message is built only on failure: a list that is neither empty nor of size 1
    // has a second element, and its rule shows what was found too much.
    ASSERT_EQ(findings.size(), 1u) << (findings.empty() ? "none" : findings[1].rule);
    EXPECT_EQ(findings.front().rule, c.rule);
    EXPECT_NE(findings.front().where.find(c.where), std::string::npos) << findings.front().where;
}

ScanForDecline weakAt(std::size_t first, std::size_t last)
{
    // Both ends are included: weakAt(50, 52) marks three bins, sectors 500 to 529.
    ScanForDecline scan = healthy("2026-06-01T00:00:00Z");
    for (std::size_t i = first; i <= last; ++i)
        scan.profile.bins[i].weak = true;
    return scan;
}

ScanForDecline slowerFrom(std::size_t first, const char* model = "DVDRW GH24NSD1")
{
    ScanForDecline scan = healthy("2026-06-01T00:00:00Z");
    scan.driveModel = model;
    // 4 MB/s is under half of the healthy 10 MB/s. From bin 90 on, that is sectors 900 to 999.
    for (std::size_t i = first; i < 100; ++i)
        scan.profile.bins[i].bytesPerSecond = 4e6;
    return scan;
}

ScanForDecline badAt(std::int64_t sector, std::int64_t count)
{
    ScanForDecline scan = healthy("2026-06-01T00:00:00Z");
    scan.badSectors = count;
    // Ranges are in bytes: sector 700 with a count of 2 becomes offset 1433600 and length 4096,
    // told as sectors 700-701.
    scan.badRanges.push_back({ sector * 2048, count * 2048, 0 });
    return scan;
}

using Scans = std::vector<ScanForDecline>;

INSTANTIATE_TEST_SUITE_P(Rules, Decline,
    ::testing::Values(DeclineCase { "TheSameAgainIsNoDecline", [] { return healthy(); },
                          [] {
                              return Scans { healthy(), healthy() };
                          },
                          nullptr },
        DeclineCase { "AFirstScanHasNothingToCompare", [] { return badAt(5, 1); }, [] { return Scans {}; }, nullptr },
        DeclineCase { "AnEntryThatPassedBeforeFails", [] { return fullScan({ "E:\\DATA\\A.BIN" }); },
            [] { return Scans { fullScan({}) }; }, "entry-failed", "E:\\DATA\\A.BIN" },
        DeclineCase { "AnEntryThatFailedBeforeToo", [] { return fullScan({ "E:\\DATA\\A.BIN" }); },
            [] { return Scans { fullScan({ "E:\\DATA\\A.BIN" }) }; }, nullptr },
        DeclineCase { "InAnotherDriveItIsTheSameEntry", [] { return fullScan({ "F:\\DATA\\A.BIN" }); },
            [] { return Scans { fullScan({ "E:\\DATA\\A.BIN" }) }; }, nullptr },
        DeclineCase { "AStoppedScanVouchesForNothing", [] { return fullScan({ "E:\\DATA\\A.BIN" }); },
            [] { return Scans { fullScan({}, "full", true) }; }, nullptr },
        DeclineCase { "ADirectoryScanDoesNotVouchForAFileRead", [] { return fullScan({ "E:\\DATA\\A.BIN" }); },
            [] { return Scans { fullScan({}, "dirs") }; }, nullptr },
        DeclineCase { "AFullScanVouchesForASizeScan", [] { return fullScan({ "E:\\A.BIN" }, "size"); },
            [] { return Scans { fullScan({}, "verify") }; }, "entry-failed", "E:\\A.BIN" },
        DeclineCase { "ANewWeakArea", [] { return weakAt(50, 52); }, [] { return Scans { healthy() }; },
            "weak-area-new", "sectors 500-529" },
        DeclineCase { "AWeakAreaGrown", [] { return weakAt(50, 53); }, [] { return Scans { weakAt(50, 50) }; },
            "weak-area-grown", "sectors 500-539" },
        DeclineCase {
            "AWeakAreaAsItWas", [] { return weakAt(50, 52); }, [] { return Scans { weakAt(50, 52) }; }, nullptr },
        DeclineCase { "BadSectorsGrown", [] { return badAt(700, 2); }, [] { return Scans { healthy() }; },
            "bad-sectors-grown", "sectors 700-701" },
        DeclineCase {
            "TheSameBadSectors", [] { return badAt(700, 2); }, [] { return Scans { badAt(700, 2) }; }, nullptr },
        DeclineCase { "ARateFallenBelowHalf", [] { return slowerFrom(90); },
            [] {
                return Scans { healthy(), healthy(), healthy() };
            },
            "rate-fallen", "sectors 900-999" },
        DeclineCase { "ARateFallenOnAnotherModelIsNotCompared", [] { return slowerFrom(90, "BD-RE BH16NS55"); },
            [] { return Scans { healthy() }; }, nullptr }),
    [](const auto& item) { return std::string(item.param.name); });

TEST(DeclinePositions, AreSaidInSectorsOnTheMediumAndInMegabytesOfTheReads)
{
    // The sector range includes its last sector, while the megabytes run to the end of the bytes,
    // in millions: 614400 to 634880 both round to 0.6.
    EXPECT_EQ(positionText(MediumPositions, 2048 * 300, 2048 * 10), "sectors 300-309 (0.6-0.6 MB)");
    EXPECT_EQ(positionText(MediumPositions, 2048 * 7, 2048), "sector 7 (0.0-0.0 MB)");
    EXPECT_EQ(positionText(WalkPositions, 600'000'000, 12'000'000), "600.0-612.0 MB of the reads");
}

} // namespace
} // namespace orbitest
