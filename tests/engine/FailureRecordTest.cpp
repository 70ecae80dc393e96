// Every failed entry carries the reason the walk that failed it saw: one case a fault the
// in-memory file system injects, with the kind, the place and the system's words it must give.
#include "EngineFixture.h"

#include <functional>

namespace orbitest::test {
namespace {

// One text serves both the injected faults and the expected records, so a case shows that the file
// system's words arrive unchanged.
constexpr char IoError[] = "Input/output error";

// One row of the table: arrange sets up the drive and may change the settings before the walk.
// Fields that expected leaves out are compared too, against the defaults of Failure.
struct RecordCase {
    std::string name;
    std::function<void(MemoryFileSystem&, ScanSettings&)> arrange;
    std::string entry; // the failed entry whose record is checked
    Failure expected;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// RecordCase. Without it a failing case would print the bytes of the struct.
void PrintTo(const RecordCase& c, std::ostream* out)
{
    *out << c.name;
}

Faults withError(Faults faults)
{
    faults.error = IoError;
    return faults;
}

// A file of size in the root with faults.
std::function<void(MemoryFileSystem&, ScanSettings&)> file(std::int64_t size, const Faults& faults)
{
    // size and faults are captured by value: the lambda runs inside the test, when the arguments
    // of file() are long gone.
    return [size, faults](MemoryFileSystem& fs, ScanSettings&) { fs.addFile("X:\\f", size).faults = faults; };
}

// from counts opens from 1, so openFails(1) fails the very first. findsNothing turns the expected
// kind from Open into Vanished, with the same error text.
Faults openFails(int from, bool findsNothing = false)
{
    Faults f;
    f.openFailsFrom = from;
    f.openFindsNothing = findsNothing;
    return withError(f);
}

class FailureRecords : public EngineFixture, public ::testing::WithParamInterface<RecordCase> { };

// A directory that cannot be listed already fails in the walk, a file that cannot be read fails in
// the pass. Both end up in the same fail list, so one check serves both.
TEST_P(FailureRecords, RecordTheKindThePlaceAndTheSystemsWords)
{
    const RecordCase& c = GetParam();
    c.arrange(fs, state.settings);
    engine.scanDirectoryStructure();
    engine.scanFiles(true);

    // An entry that is not in the list gives a negative index; the assertion ends the test before
    // the cast below could turn it into a huge unsigned one.
    const long at = state.failed.indexOf(c.entry);
    ASSERT_GE(at, 0) << "not failed";
    const FailureRecord* record = state.failures.find(static_cast<std::size_t>(at));
    ASSERT_NE(record, nullptr);
    const Failure got = state.failures.details(*record);
    const Failure& want = c.expected;
    // Compared by name so that a mismatch prints the two kinds as words.
    EXPECT_EQ(kindName(got.kind), kindName(want.kind));
    EXPECT_EQ(got.error, want.error);
    EXPECT_EQ(got.offset, want.offset);
    EXPECT_EQ(got.readable, want.readable);
    EXPECT_EQ(got.size, want.size);
    EXPECT_EQ(got.nanoseconds, want.nanoseconds);
    EXPECT_EQ(got.listed, want.listed);
    EXPECT_EQ(got.limitSeconds, want.limitSeconds);
    // Every failed entry has its record, in fail-list order.
    EXPECT_EQ(state.failures.records().size(), state.failed.count());
}

Faults readErrorAt(std::int64_t offset)
{
    Faults f;
    f.readErrorAt = offset;
    return withError(f);
}

// Blocks count from 0 and hold 2048 bytes, so block 2 starts at offset 4096. No error text is set,
// since the read succeeds and is only late.
Faults slowBlock(int block, std::int64_t ns)
{
    Faults f;
    f.slowBlock = block;
    f.slowNs = ns;
    return f;
}

// The file keeps its stated size but yields this many bytes, fewer or more.
Faults delivering(std::int64_t bytes)
{
    Faults f;
    f.delivered = bytes;
    return f;
}

Faults closeFailsOn(int open)
{
    Faults f;
    f.closeFailsOn = open;
    return withError(f);
}

Faults sizeFails()
{
    Faults f;
    f.sizeFails = true;
    return withError(f);
}

// Counts the entries handed out after the first one. The opening call of a listing gives ".", so 3
// lets ".." and two names through before the error.
Faults listNextFailsAfter(int entries, std::string error = IoError)
{
    Faults f;
    f.listNextErrorAfter = entries;
    f.error = std::move(error);
    return f;
}

// offset is where the trouble began, readable the count of good bytes. In SlowBlock two blocks of
// 2048 came in time, so both are 4096, and the third took 3 s against a limit of 2. In
// GoesPastItsSize the reads reach 2048, 4096 and 6144; the third crosses 5000, so offset is its
// start, 4096, while readable ends at the size, 5000.
INSTANTIATE_TEST_SUITE_P(Faults, FailureRecords,
    ::testing::Values(
        RecordCase { "OpenFails", file(100, openFails(1)), "X:\\f", { .kind = FailureKind::Open, .error = IoError } },
        RecordCase { "GoneAtItsOpen", file(100, openFails(1, true)), "X:\\f",
            { .kind = FailureKind::Vanished, .error = IoError } },
        RecordCase { "TypeCouldNotBeAsked",
            [](MemoryFileSystem& fs, ScanSettings&) { fs.addFile("X:\\f", 100, 0).faults = openFails(1); }, "X:\\f",
            { .kind = FailureKind::Lookup, .error = IoError } },
        RecordCase { "SizeFails", file(100, sizeFails()), "X:\\f", { .kind = FailureKind::Size, .error = IoError } },
        RecordCase { "ReadFailsAtTheStart", file(5000, readErrorAt(0)), "X:\\f",
            { .kind = FailureKind::Read, .error = IoError, .offset = 0, .readable = 0, .size = 5000 } },
        RecordCase { "ReadFailsMidway", file(10000, readErrorAt(4096)), "X:\\f",
            { .kind = FailureKind::Read, .error = IoError, .offset = 4096, .readable = 4096, .size = 10000 } },
        RecordCase { "SlowBlock", file(10000, slowBlock(2, 3'000'000'000)), "X:\\f",
            { .kind = FailureKind::Slow,
                .offset = 4096,
                .readable = 4096,
                .size = 10000,
                .nanoseconds = 3'000'000'000,
                .limitSeconds = 2 } },
        RecordCase { "EndsBeforeItsSize", file(5000, delivering(3000)), "X:\\f",
            { .kind = FailureKind::Short, .offset = 3000, .readable = 3000, .size = 5000 } },
        RecordCase { "GoesPastItsSize", file(5000, delivering(7000)), "X:\\f",
            { .kind = FailureKind::Long, .offset = 4096, .readable = 5000, .size = 5000 } },
        RecordCase { "CloseFailsAfterTheRead", file(5000, closeFailsOn(1)), "X:\\f",
            { .kind = FailureKind::Close, .error = IoError, .readable = 5000, .size = 5000 } },
        // An empty file is not read: the size step closes it.
        RecordCase { "CloseFailsAfterTheSizeStep", file(0, closeFailsOn(1)), "X:\\f",
            { .kind = FailureKind::Close, .error = IoError, .size = 0 } },
        RecordCase { "MarkedZeroLength",
            [](MemoryFileSystem& fs, ScanSettings& settings) {
                fs.addFile("X:\\f", 0);
                // The setting makes this a failure, not a fault: with it off, an empty file
                // passes.
                settings.markZeroLength = true;
            },
            "X:\\f", { .kind = FailureKind::ZeroLength, .size = 0 } },
        RecordCase { "DirectoryCannotBeListed",
            [](MemoryFileSystem& fs, ScanSettings&) {
                Faults f;
                // The first call of the listing fails, so no entry was seen and listed is 0.
                f.listFirstError = WinError::AccessDenied;
                f.error = "Permission denied";
                fs.addDir("X:\\d\\").faults = f;
            },
            "X:\\d\\", { .kind = FailureKind::Listing, .error = "Permission denied", .listed = 0 } },
        RecordCase { "ListingBreaksOffAfterTwoEntries",
            [](MemoryFileSystem& fs, ScanSettings&) {
                fs.addDir("X:\\d\\").faults = listNextFailsAfter(3); // "..", then two entries
                // Three files for a listing that breaks off after two: c has to exist, or the
                // listing would simply be at its end.
                for (const char* name : { "a", "b", "c" })
                    fs.addFile(std::string("X:\\d\\") + name, 1);
            },
            "X:\\d\\", { .kind = FailureKind::Listing, .error = IoError, .listed = 2 } },
        RecordCase { "ListingFailsWithoutTheSystemsWords",
            [](MemoryFileSystem& fs, ScanSettings&) {
                fs.addDir("X:\\d\\").faults = listNextFailsAfter(1, ""); // ".." alone
                // Not reached, as the listing breaks off before it; listed therefore stays 0.
                fs.addFile("X:\\d\\a", 1);
            },
            "X:\\d\\", { .kind = FailureKind::Listing, .error = "I/O error", .listed = 0 } },
        RecordCase { "AmbiguousDirectoryName",
            [](MemoryFileSystem& fs, ScanSettings&) {
                Faults f;
                // The error code decides the kind: this one gives Name, while AccessDenied through
                // the same fault gives Listing.
                f.listFirstError = WinError::InvalidName;
                fs.addDir("X:\\d\\").faults = f;
            },
            "X:\\d\\",
            { .kind = FailureKind::Name, .error = "the name cannot be told apart from another one", .listed = 0 } },
        RecordCase { "DirectoryNameRefused",
            [](MemoryFileSystem& fs, ScanSettings&) {
                fs.addDir("X:\\a\\"); // the first entry of a listing has no name check
                // The escape ends at n, which is no hex digit, so the name holds the single byte
                // 0x01. A letter from a to f in that place would be taken into the escape.
                fs.addDir("X:\\bad\x01name\\");
            },
            "X:\\bad\x01name\\",
            { .kind = FailureKind::Name } },
        RecordCase { "EntriesVanishBeyondTheTurns",
            [](MemoryFileSystem& fs, ScanSettings& settings) {
                // With no turns left for entries that vanish, the record goes to the directory
                // that held them, not to the children.
                settings.turns = 0;
                fs.addDir("X:\\d\\");
                for (const char* name : { "a", "b", "c" })
                    fs.addDir(std::string("X:\\d\\") + name + "\\").faults.vanish = true;
            },
            "X:\\d\\", { .kind = FailureKind::Vanished, .listed = 2 } }),
    [](const ::testing::TestParamInfo<RecordCase>& item) { return item.param.name; });

TEST_F(EngineFixture, RecordsFollowTheFailListAndAreClearedWithIt)
{
    fs.addFile("X:\\a", 10).faults = readErrorAt(0);
    fs.addFile("X:\\b", 10);
    fs.addFile("X:\\c", 10).faults = sizeFails();
    engine.scanDirectoryStructure();
    engine.scanFiles(true);
    ASSERT_EQ(list(state.failed), (Strings { "X:\\a", "X:\\c" }));
    ASSERT_EQ(state.failures.records().size(), 2u);
    // entry is an index into the fail list, not into the directory: X:\c is the third file but has
    // index 1, because X:\b passed.
    EXPECT_EQ(state.failures.records()[0].entry, 0u);
    EXPECT_EQ(state.failures.records()[0].kind, FailureKind::Read);
    EXPECT_EQ(state.failures.records()[1].entry, 1u);
    EXPECT_EQ(state.failures.records()[1].kind, FailureKind::Size);
    // One error text, kept once.
    EXPECT_EQ(state.failures.records()[0].error, state.failures.records()[1].error);

    // The faults are still in place, but they strike in the pass, so after a walk alone the
    // records must be empty.
    engine.scanDirectoryStructure();
    EXPECT_TRUE(state.failures.records().empty());
}

} // namespace
} // namespace orbitest::test
