// The rescue's results as a report reads them: every kind of result comes back as it was made,
// its target and map named from its entry, also through a copy.
#include "RescueFixture.h"

#include "commands/rescue/RescueFiles.h"

namespace orbitest::test {
namespace {

// Turns D\A.BIN into /t/D/A.BIN. It makes the expected targets and is also handed to RescueFiles,
// so both sides name alike.
std::string named(std::string_view relative)
{
    std::string out = "/t/" + std::string(relative);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

FileRescueResult result(std::string entry, FileRescueState state)
{
    FileRescueResult made;
    const std::string relative = entry.substr(3, entry.ends_with('\\') ? entry.size() - 4 : std::string::npos);
    made.entry = std::move(entry);
    made.target = named(relative);
    made.state = state;
    return made;
}

// Uses EXPECT throughout, so one run shows every field that differs.
void expectSame(const FileRescueResult& a, const FileRescueResult& b)
{
    EXPECT_EQ(a.entry, b.entry);
    EXPECT_EQ(a.target, b.target);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.read, b.read);
    EXPECT_EQ(a.lost, b.lost);
    EXPECT_EQ(a.notWritten, b.notWritten);
    EXPECT_EQ(a.badRanges, b.badRanges);
    EXPECT_EQ(a.map, b.map);
    EXPECT_EQ(a.state, b.state);
    EXPECT_EQ(a.why, b.why);
    EXPECT_EQ(a.earlier, b.earlier);
    EXPECT_EQ(a.slowRanges, b.slowRanges);
    EXPECT_EQ(a.weakRanges, b.weakRanges);
}

TEST(RescueFiles, GiveBackEveryResultAsItWasMade)
{
    std::vector<FileRescueResult> made;
    made.push_back(result("X:\\WHOLE.TXT", FileRescueState::Whole));
    made.back().size = made.back().read = 5000;
    made.push_back(result("X:\\D\\EARLIER.BIN", FileRescueState::Whole));
    made.back().size = made.back().read = 70;
    made.back().earlier = true;
    made.push_back(result("X:\\SLOW.BIN", FileRescueState::Whole));
    made.back().size = made.back().read = 300 * KiB;
    made.back().slowRanges = { { 64 * KiB, 64 * KiB, 1, 3'000'000'000 } };
    made.back().weakRanges = { { 200 * KiB, 2 * KiB, 1, 400'000'000 } };
    // The sums agree: 6 KiB read and 4 KiB lost make the 10 KiB size, and the two bad ranges of 2
    // KiB make up the loss. The map's path is the target's with the suffix added.
    made.push_back(result("X:\\D\\PARTIAL.BIN", FileRescueState::Partial));
    made.back().size = 10 * KiB;
    made.back().read = 6 * KiB;
    made.back().lost = 4 * KiB;
    made.back().badRanges = { { 2 * KiB, 2 * KiB }, { 8 * KiB, 2 * KiB } };
    made.back().map = "/t/D/PARTIAL.BIN.ddrescue-map";
    made.back().why = "stopped";
    made.push_back(result("X:\\FULL.BIN", FileRescueState::Refused));
    made.back().size = 9000;
    made.back().read = 4096;
    // The 4904 bytes that never reached the target count as not written; lost keeps its default,
    // as no bad range is involved.
    made.back().notWritten = 9000 - 4096;
    made.back().why = "No space left on device";
    // A directory entry, whose target has to come back without the closing backslash.
    made.push_back(result("X:\\.orbitest-rescue\\", FileRescueState::Refused));
    made.back().why = "name collision";
    made.push_back(result("X:\\GONE", FileRescueState::Skipped));
    made.back().why = "cannot be opened: Input/output error";

    RescueFiles files(named, 3);
    for (const FileRescueResult& r : made)
        files.push_back(r);
    // Results are compared through the copy, so it has to carry over everything needed to rebuild
    // them.
    const RescueFiles copy = files;

    // Stops the test on a wrong count, since the loop would otherwise index past the end of copy.
    ASSERT_EQ(copy.size(), made.size());
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(made[i].entry);
        expectSame(copy[i], made[i]);
    }
}

} // namespace
} // namespace orbitest::test
