// The reasons of failures in words: one row a kind (and a row for each way its words change), with
// the numbers grouped, the system's error text after a colon, and the command or the entry's kind
// deciding the words where they differ. Every kind has words.
#include "report/FailureText.h"

#include <gtest/gtest.h>

#include <set>

namespace orbitest::test {
namespace {

struct ReasonCase {
    std::string name;
    Failure failure;
    ReasonContext context;
    std::string text;
    friend void PrintTo(const ReasonCase& c, std::ostream* out) { *out << c.name; }
};

const ReasonContext AFile { "full", false };
const ReasonContext ADirectory { "full", true };

// GCC 12 takes the error strings of this long list of aggregates for uninitialized at -O3.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
std::vector<ReasonCase> reasonCases()
{
    using K = FailureKind;
    return {
        { "ListingThatCouldNotStart", { .kind = K::Listing, .error = "Permission denied" }, ADirectory,
            "could not be listed: Permission denied" },
        { "ListingThatBrokeOff", { .kind = K::Listing, .error = "Input/output error", .listed = 1234 }, ADirectory,
            "the listing broke off after 1,234 entries: Input/output error" },
        { "ListingThatBrokeOffAfterOne", { .kind = K::Listing, .listed = 1 }, ADirectory,
            "the listing broke off after 1 entry" },
        { "VanishedFile", { .kind = K::Vanished, .error = "No such file or directory" }, AFile,
            "gone when it was opened: No such file or directory" },
        { "VanishedEntriesOfADirectory", { .kind = K::Vanished, .listed = 3 }, ADirectory,
            "entries listed in it vanished more often than the turns setting allows (3 entries listed)" },
        { "LookupBelowAFailedDirectory", { .kind = K::Lookup }, AFile, "never reached: a directory above it failed" },
        { "LookupThatFailed", { .kind = K::Lookup, .error = "Input/output error" }, AFile,
            "could not be looked at: Input/output error" },
        { "NameNotPrintable", { .kind = K::Name }, AFile, "name refused: it is not printable text" },
        { "NameWithItsReason", { .kind = K::Name, .error = "it holds U+F05C" }, AFile,
            "name refused: it holds U+F05C" },
        { "Open", { .kind = K::Open, .error = "Permission denied" }, AFile, "could not be opened: Permission denied" },
        { "Size", { .kind = K::Size, .error = "Input/output error" }, AFile,
            "its size could not be taken: Input/output error" },
        { "Read", { .kind = K::Read, .error = "Input/output error", .offset = 1048576, .size = 2000000 }, AFile,
            "read error at byte 1,048,576 of 2,000,000: Input/output error" },
        { "ReadOfAnUnmeasuredFile", { .kind = K::Read, .offset = 0 }, AFile, "read error at byte 0" },
        { "Slow", { .kind = K::Slow, .offset = 65536, .nanoseconds = 3'040'000'000, .limitSeconds = 1 }, AFile,
            "block at byte 65,536 took 3.0 s (limit 1 s)" },
        { "Short", { .kind = K::Short, .offset = 2048, .size = 4096 }, AFile,
            "ended at byte 2,048 of 4,096: 2,048 bytes missing" },
        { "ShortByOneByte", { .kind = K::Short, .offset = 4095, .size = 4096 }, AFile,
            "ended at byte 4,095 of 4,096: 1 byte missing" },
        { "Long", { .kind = K::Long, .offset = 4096, .size = 4096 }, AFile,
            "went on past its size of 4,096 bytes (the block at byte 4,096)" },
        { "Close", { .kind = K::Close, .error = "Input/output error" }, AFile,
            "could not be closed: Input/output error" },
        { "ZeroLength", { .kind = K::ZeroLength }, AFile, "zero length (marked as failed by the setting)" },
        { "Link", { .kind = K::Link }, { "verify", false }, "a link that leaves the drive: not read" },
        { "Mismatch", { .kind = K::Mismatch }, { "verify", false }, "its checksum differs from the list's" },
        { "DiffersAt", { .kind = K::Differs, .offset = 4096 }, { "compare-content", false },
            "differs from the reference at byte 4,096" },
        { "DiffersInSize", { .kind = K::Differs }, { "compare-content", false }, "differs from the reference" },
        { "ReferenceUnreadable", { .kind = K::Differs, .error = "Permission denied" }, { "compare-content", false },
            "could not be compared: Permission denied" },
        { "MissingFromTheList", { .kind = K::Missing }, { "verify", false },
            "listed in the checksum list, but not on the disc" },
        { "MissingFromTheOtherSide", { .kind = K::Missing }, { "compare-content", false },
            "missing: there is no entry of this path on the other side" },
        { "UnmatchedByTheList", { .kind = K::Unmatched }, { "verify", false }, "not in the checksum list" },
        { "UnmatchedByTheScan", { .kind = K::Unmatched }, { "compare", false },
            "not on the disc: the scan met this entry of the reference neither passed nor failed" },
        { "ABadLineOfTheList", { .kind = K::UnreadableList, .listed = 7 }, { "verify", false }, "not a checksum line" },
        { "AListWithoutChecksums", { .kind = K::UnreadableList, .listed = 0 }, { "verify", false },
            "the checksum list holds not one checksum line" },
        { "InvalidBag", { .kind = K::InvalidBag, .error = "Payload-Oxum does not match" }, { "verify", false },
            "the bag is not valid: Payload-Oxum does not match" },
        { "RescuedPartly", { .kind = K::RescuedPartly, .error = "", .offset = 2048, .readable = 6144, .size = 8192 },
            { "rescue", false }, "rescued partly: 6,144 bytes read, 2,048 bytes lost, the first at byte 2,048" },
        { "NotCopied", { .kind = K::NotCopied, .error = "a name collision" }, { "rescue", false },
            "not copied: a name collision" },
        { "NotWritten", { .kind = K::NotWritten, .error = "No space left on device" }, { "rescue", false },
            "not copied: the target folder refused it: No space left on device" },
        { "BadSectors", { .kind = K::BadSectors, .offset = 20480, .size = 3 * 2048 }, { "surface", false },
            "3 bad sectors of the medium, the first sector 10" },
        { "ABadSector", { .kind = K::BadSectors, .offset = 2048, .size = 2048 }, { "surface", false },
            "1 bad sector of the medium, sector 1" },
        { "SlowArea", { .kind = K::SlowArea, .offset = 1048576, .nanoseconds = 1'800'000'000, .count = 3 }, AFile,
            "read slowly: 3 blocks far slower than the others, the slowest 1.8 s at byte 1,048,576" },
        { "ASlowBlock", { .kind = K::SlowArea, .offset = 0, .nanoseconds = 500'000'000, .count = 1 }, AFile,
            "read slowly: 1 block far slower than the others, 0.5 s at byte 0" },
        { "LinkNotFollowed", { .kind = K::LinkNotFollowed }, AFile, "a link that leaves the drive: not followed" },
        { "NotOpened", { .kind = K::NotOpened }, AFile, "a FIFO, device or socket: not opened" },
    };
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

class ReasonText : public ::testing::TestWithParam<ReasonCase> { };

TEST_P(ReasonText, SaysWhyInWords)
{
    const ReasonCase& c = GetParam();
    EXPECT_EQ(reasonText(c.failure, c.context), c.text);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReasonText, ::testing::ValuesIn(reasonCases()),
    [](const ::testing::TestParamInfo<ReasonCase>& param) { return param.param.name; });

// A kind added without words would leave its entries unexplained in every report.
TEST(ReasonTextKinds, EveryKindHasARowAndWords)
{
    std::set<FailureKind> covered;
    for (const ReasonCase& c : reasonCases())
        covered.insert(c.failure.kind);
    for (int k = 0; k <= static_cast<int>(FailureKind::NotOpened); ++k) {
        const auto kind = static_cast<FailureKind>(k);
        EXPECT_TRUE(covered.count(kind)) << kindName(kind) << " has no row";
        EXPECT_FALSE(reasonText(Failure { .kind = kind }, AFile).empty()) << kindName(kind);
    }
}

} // namespace
} // namespace orbitest::test
