// The surface scan's part of the report: its JSON object (texts null where there are none, the
// hits of each range, the sectors left unread by a stop) and the ranges with what they hit under
// the text report's summary.
#include "report/Report.h"
#include "support/JsonReader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace orbitest {
namespace {

// Builds the run both surface tests write out. The counts are set by hand, not derived from the
// ranges, so an edit to a range needs its totals and both expected texts changed too.
Report stoppedSurface()
{
    Report report;
    report.command = "surface";
    report.drive = "E";
    report.scanRoot = "E:\\";
    report.failed = { "E:\\A.BIN" };
    // The text test looks for this sentence letter by letter, so the two must stay the same.
    report.summary = "On E: drive scaned 100 sectors (204800 Bytes).";
    SurfaceRun run;
    run.medium = "/dev/sr0";
    run.bytes = 204800;
    run.sectors = 100;
    run.bytesRead = 188416;
    run.badSectors = 3;
    // Ranges are a start and a count: { 30, 2 } is sectors 30 and 31. The last 1 of the second
    // range is its notReadAlone count; the first range leaves it out and gets 0.
    run.badRanges = { { { 30, 2 }, { { HitKind::File, "E:\\A.BIN", "", 2 } } },
        { { 60, 1 }, { { HitKind::Unused, "", "", 1 } }, 1 } };
    // The time is in nanoseconds: 1'500'000'000 appears as 1.500 in the JSON and as 1.5 s in the
    // text.
    run.slowRanges = { { { 40, 32 }, 1'500'000'000, { { HitKind::Directory, "E:\\D\\", "directory record", 1 } } } };
    run.notScanned = { { 90, 10 } };
    run.unmapped = "the scan was stopped before the file system was read";
    run.end = SurfaceEnd::Stopped;
    report.surface = run;
    return report;
}

TEST(SurfaceReport, JsonObjectNamesEveryRangeAndItsHits)
{
    std::ostringstream out;
    writeJson(out, stoppedSurface());
    const test::JsonValue report = test::parseJson(out.str());
    // Both sides are parsed, so values are compared and not spacing. Fields the run leaves unset
    // are still written: texts as null, lists as [], counts as 0. slowSectors is 0 despite the
    // slow range of 32 sectors, which shows that the writer reports the stored count and does not
    // add up the ranges.
    EXPECT_EQ(report["surface"],
        test::parseJson(
            R"({"medium":"/dev/sr0","fileSystem":null,"sectors":100,"sectorSize":2048,)"
            R"("bytes":204800,"bytesRead":188416,"badSectors":3,"slowSectors":0,)"
            R"("badRanges":[{"start":30,"count":2,"notReadAlone":0,"hits":[{"kind":"file","name":"E:\\A.BIN",)"
            R"("detail":null,"sectors":2}]},{"start":60,"count":1,"notReadAlone":1,"hits":[{"kind":"unused",)"
            R"("name":null,"detail":null,"sectors":1}]}],)"
            R"("slowRanges":[{"start":40,"count":32,"seconds":1.500,"hits":[{"kind":"directory",)"
            R"("name":"E:\\D\\","detail":"directory record","sectors":1}]}],)"
            R"("weakSectors":0,"weakRanges":[],"notScanned":[{"start":90,"count":10}],)"
            R"("unmapped":"the scan was stopped before the file system was read","mapWarnings":[],)"
            R"("badStructureSectors":0,"badUnusedSectors":0,"mapFile":null,"mapFileError":null})"))
        << out.str();
}

TEST(SurfaceReport, TextNamesEveryRangeUnderTheSummary)
{
    std::ostringstream out;
    writeText(out, stoppedSurface());
    // One unbroken substring fixes the order of the lines and that nothing comes between them. The
    // last sector named is start + count - 1, so 40 and 32 give 40-71; a range of one sector names
    // just that sector and no count. A hit without a name shows its kind alone, and a detail
    // follows in brackets.
    EXPECT_NE(out.str().find("On E: drive scaned 100 sectors (204800 Bytes).\n"
                             "Bad sectors 30-31 (2)\n"
                             "    file E:\\A.BIN: 2 sectors\n"
                             "Bad sector 60, a read failed, not read one by one before the stop\n"
                             "    unused: 1 sector\n"
                             "Slow sectors 40-71 (32), the slowest read 1.5 s\n"
                             "    directory E:\\D\\ (directory record): 1 sector\n"),
        std::string::npos)
        << out.str();
}

} // namespace
} // namespace orbitest

namespace orbitest {
namespace {

// The text report names where the profile's bins hold a failure, a weak or a slow read, by the
// byte each bin begins at; no line where none does.
TEST(ProfileReport, TextNamesTheBinsThatHoldAFailureAWeakOrASlowRead)
{
    Report report;
    report.command = "full";
    const std::int64_t MiB = 1 << 20;
    // Each end is exclusive, so a bin begins at end - bytes: the last one at 3 * 1,048,576 =
    // 3,145,728, though it holds only 10 bytes. The second bin is both failed and weak and is
    // listed under each. Its slowestNs of 400 ms does not make it slow, because the line follows
    // the flags; the third bin has none and is not named.
    report.profile = { { .end = MiB, .bytes = MiB, .failed = true },
        { .end = 2 * MiB, .bytes = MiB, .slowestNs = 400'000'000, .failed = true, .weak = true },
        { .end = 3 * MiB, .bytes = MiB }, { .end = 3 * MiB + 10, .bytes = 10, .slow = true } };
    std::ostringstream flagged;
    writeText(flagged, report);
    EXPECT_NE(flagged.str().find("Profile: failed at byte 0, 1,048,576; weak at byte 1,048,576; slow at byte "
                                 "3,145,728\n"),
        std::string::npos)
        << flagged.str();

    // Only the flags are cleared; the bins and the slowestNs stay, so the missing line below is
    // due to the flags and not to an empty profile.
    for (RateSample& bin : report.profile)
        bin.failed = bin.weak = bin.slow = false;
    // A new stream is needed, as the first still holds the Profile line.
    std::ostringstream clean;
    writeText(clean, report);
    EXPECT_EQ(clean.str().find("Profile:"), std::string::npos) << clean.str();
}

} // namespace
} // namespace orbitest
