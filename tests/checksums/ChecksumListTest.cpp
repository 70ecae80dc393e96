// Checksum lines as coreutils writes them, one table of lines and what each must give.
#include "checksums/ChecksumList.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orbitest::test {
namespace {

const std::string Md5(32, 'a');
const std::string Sha1(40, 'b');
const std::string Sha256(64, 'c');
// SHA-512 and BLAKE2b-512 digests are both 128 digits long, so this one string serves for both.
// Only a tag or the list's file name can then tell them apart.
const std::string Sha512(128, 'd');

// One row of the line table. The defaults describe a SHA-256 entry, so a plain row gives only its
// name, line and file. Designated initializers must follow the order of the fields here, so moving
// a field breaks the rows.
struct LineCase {
    // Becomes the last part of the gtest test name, so it must be unique within the table and hold
    // only letters, digits and underscores.
    const char* name;
    std::string line;
    ChecksumLineKind kind = ChecksumLineKind::Entry;
    // The name after unescaping and path clean-up, not the raw text of the line. Rows that are not
    // an Entry leave it empty, and it is not compared for them.
    std::string file = {};
    HashAlgorithm algorithm = HashAlgorithm::Sha256;
    // Expected in lower case: UpperCaseHexLowered gives 64 times 'C' and is met by this default of
    // 64 times 'c'.
    std::string digest = Sha256;
};

// gtest finds this through the argument's namespace, so it must stay in the same one as LineCase.
// Without it a failure would print the row's raw bytes.
void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChecksumLineTest : public ::testing::TestWithParam<LineCase> { };

TEST_P(ChecksumLineTest, GivesTheListedFile)
{
    const LineCase& c = GetParam();
    const ChecksumLine parsed = parseChecksumLine(c.line);
    // Stops on a wrong kind, since the entry's fields would only add misleading failures after it.
    ASSERT_EQ(parsed.kind, c.kind);
    // Ignored and Unparsable rows promise nothing about the entry.
    if (c.kind != ChecksumLineKind::Entry)
        return;
    EXPECT_EQ(parsed.entry.name, c.file);
    EXPECT_EQ(parsed.entry.algorithm, c.algorithm);
    EXPECT_EQ(parsed.entry.digest, c.digest);
}

using enum ChecksumLineKind;

// After the digest come a space and a mark, a second space for text or '*' for binary, and the
// rest is the name: " **star" gives "*star". Without a mark the line is the reversed form. So a
// digest with one space has no name, while two spaces give the name " ". A backslash before the
// digest turns on the escapes for backslash, newline and carriage return; any other escape makes
// the line unparsable. In paths, "sub/x/../g" becomes "sub/g", but "sub/.." leaves no file to name
// and is refused.
INSTANTIATE_TEST_SUITE_P(Lines, ChecksumLineTest,
    ::testing::Values(
        // coreutils' own forms
        LineCase { .name = "TextMode", .line = Sha256 + "  a.txt", .file = "a.txt" },
        LineCase { .name = "BinaryMode",
            .line = Md5 + " *b.bin",
            .file = "b.bin",
            .algorithm = HashAlgorithm::Md5,
            .digest = Md5 },
        LineCase { .name = "OneSpaceAsBsdReversed",
            .line = Sha1 + " c",
            .file = "c",
            .algorithm = HashAlgorithm::Sha1,
            .digest = Sha1 },
        LineCase { .name = "Sha512ByLength",
            .line = Sha512 + "  d",
            .file = "d",
            .algorithm = HashAlgorithm::Sha512,
            .digest = Sha512 },
        LineCase { .name = "UpperCaseHexLowered", .line = std::string(64, 'C') + "  e", .file = "e" },
        LineCase { .name = "DotSlashDropped", .line = Sha256 + "  ./dir/x", .file = "dir/x" },
        LineCase { .name = "RepeatedDotSlashDropped", .line = Sha256 + "  ././x", .file = "x" },
        // names as the system resolves them, without leaving the list's folder
        LineCase { .name = "DoubleSlash", .line = Sha256 + "  sub//g", .file = "sub/g" },
        LineCase { .name = "DotPart", .line = Sha256 + "  sub/./g", .file = "sub/g" },
        LineCase { .name = "DotDotCancelsItsParent", .line = Sha256 + "  sub/x/../g", .file = "sub/g" },
        LineCase { .name = "DotDotAboveTheFolderStays", .line = Sha256 + "  sub/../../g", .file = "../g" },
        LineCase { .name = "LeadingSlashStays", .line = Sha256 + "  /etc//passwd", .file = "/etc/passwd" },
        LineCase { .name = "TrailingSlashStays", .line = Sha256 + "  sub/g/", .file = "sub/g/" },
        LineCase { .name = "NameOfTheFolderItself", .line = Sha256 + "  sub/..", .kind = Unparsable },
        LineCase { .name = "SpacesInName", .line = Sha256 + "  my file .txt", .file = "my file .txt" },
        LineCase { .name = "NameBeginningWithSpace", .line = Sha256 + "   lead", .file = " lead" },
        LineCase { .name = "NameBeginningWithStar", .line = Sha256 + " **star", .file = "*star" },
        LineCase { .name = "LeadingBlanks", .line = " \t" + Sha256 + "  f", .file = "f" },
        LineCase { .name = "CrLfLine", .line = Sha256 + "  g\r", .file = "g" },
        LineCase { .name = "RawBackslashInPlainLine", .line = Sha256 + "  a\\b", .file = "a\\b" },
        // the escaped form
        LineCase { .name = "EscapedBackslash", .line = "\\" + Sha256 + "  a\\\\b", .file = "a\\b" },
        LineCase { .name = "EscapedNewline", .line = "\\" + Sha256 + "  n\\nl", .file = "n\nl" },
        LineCase { .name = "EscapedCarriageReturn", .line = "\\" + Sha256 + "  c\\rr", .file = "c\rr" },
        LineCase { .name = "EscapedDotSlash", .line = "\\" + Sha256 + "  ./x\\\\y", .file = "x\\y" },
        LineCase { .name = "UnknownEscape", .line = "\\" + Sha256 + "  a\\tb", .kind = Unparsable },
        LineCase { .name = "EscapeAtEnd", .line = "\\" + Sha256 + "  a\\", .kind = Unparsable },
        // the BSD tag form
        LineCase { .name = "Tag", .line = "SHA256 (a b.txt) = " + Sha256, .file = "a b.txt" },
        LineCase { .name = "TagNameWithParentheses",
            .line = "MD5 (f (1).txt) = " + Md5,
            .file = "f (1).txt",
            .algorithm = HashAlgorithm::Md5,
            .digest = Md5 },
        LineCase { .name = "TagEscaped",
            .line = "\\SHA1 (x\\\\y) = " + Sha1,
            .file = "x\\y",
            .algorithm = HashAlgorithm::Sha1,
            .digest = Sha1 },
        LineCase { .name = "TagSha512",
            .line = "SHA512 (./z) = " + Sha512,
            .file = "z",
            .algorithm = HashAlgorithm::Sha512,
            .digest = Sha512 },
        LineCase { .name = "TagWithoutSpaces", .line = "SHA256(t)=" + Sha256, .file = "t" },
        LineCase { .name = "TagBlake2b",
            .line = "BLAKE2b (b) = " + Sha512,
            .file = "b",
            .algorithm = HashAlgorithm::Blake2b512,
            .digest = Sha512 },
        LineCase { .name = "TagBlake2b512",
            .line = "BLAKE2b-512 (b) = " + Sha512,
            .file = "b",
            .algorithm = HashAlgorithm::Blake2b512,
            .digest = Sha512 },
        LineCase { .name = "TagBlake2bOfOtherLength", .line = "BLAKE2b-256 (b) = " + Sha256, .kind = Unparsable },
        LineCase { .name = "TagLengthMismatch", .line = "SHA256 (a) = " + Md5, .kind = Unparsable },
        LineCase { .name = "TagWithoutEquals", .line = "SHA256 (a) " + Sha256, .kind = Unparsable },
        LineCase { .name = "TagUnknown", .line = "SHA384 (a) = " + std::string(96, 'e'), .kind = Unparsable },
        LineCase { .name = "TagEmptyName", .line = "SHA256 () = " + Sha256, .kind = Unparsable },
        // lines coreutils skips, and lines it cannot read
        LineCase { .name = "Empty", .line = "", .kind = Ignored },
        LineCase { .name = "Comment", .line = "# made by hand", .kind = Ignored },
        LineCase { .name = "OnlyBlanks", .line = "   ", .kind = Unparsable },
        LineCase { .name = "UnknownLength", .line = std::string(56, 'a') + "  x", .kind = Unparsable },
        LineCase { .name = "TabAfterHash", .line = Sha256 + "\tx", .kind = Unparsable },
        LineCase { .name = "NoName", .line = Sha256 + " ", .kind = Unparsable },
        // one character after the space is a name, as coreutils reads it: the reversed form
        LineCase { .name = "SpaceAloneIsAReversedName", .line = Sha256 + "  ", .file = " " },
        LineCase { .name = "NonHexInHash", .line = Sha256.substr(1) + "x  x", .kind = Unparsable },
        LineCase { .name = "HashOnly", .line = Sha256, .kind = Unparsable }),
    [](const auto& item) { return std::string(item.param.name); });

TEST(ChecksumListTest, CountsLinesAndReportsEveryUnparsableOne)
{
    const std::string text = "# list\n" + Sha256 + "  a\n\nnot a checksum\n" + Md5 + "  b\n" + Sha1 + "  c";
    const ChecksumList list = parseChecksumList(text);
    // Must stop the test when it fails, because the checks below index the vector.
    ASSERT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(list.entries[0].name, "a");
    EXPECT_EQ(list.entries[0].line, 2u);
    EXPECT_EQ(list.entries[1].line, 5u);
    EXPECT_EQ(list.entries[2].name, "c"); // the last line needs no newline
    EXPECT_EQ(list.entries[2].line, 6u);
    EXPECT_EQ(list.unparsable, std::vector<std::size_t> { 4 });
}

// Whole lists: what the first untagged line decides for the rest, what the list's name says
// about the algorithm, and which algorithms only the length told.
struct ListCase {
    const char* name;
    std::string text;
    // The default says nothing about an algorithm, so rows that keep it fall back on tags or
    // digest length.
    std::string fileName = "list.txt";
    // Name and algorithm in list order. A first line with one space before "a" sets the reversed
    // form, so a later line with two spaces gives " b" and one with " *c" gives "*c".
    std::vector<std::pair<std::string, HashAlgorithm>> entries;
    std::vector<std::size_t> unparsable = {};
    // Holds an algorithm once however many lines relied on it: three untagged SHA-256 lines give
    // one element. Tags, hashdeep columns and a telling list name keep it empty.
    std::vector<HashAlgorithm> assumed = {};
};

void PrintTo(const ListCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChecksumListTable : public ::testing::TestWithParam<ListCase> { };

TEST_P(ChecksumListTable, EntriesBadLinesAndAssumptions)
{
    const ListCase& c = GetParam();
    const ChecksumList list = parseChecksumList(c.text, c.fileName);
    std::vector<std::pair<std::string, HashAlgorithm>> entries;
    // Digests and line numbers are dropped here; the table compares names and algorithms only. A
    // hashdeep row yields an entry for each checksum column that is computed, so one line can add
    // the same name twice.
    for (const ChecksumEntry& e : list.entries)
        entries.emplace_back(e.name, e.algorithm);
    EXPECT_EQ(entries, c.entries);
    EXPECT_EQ(list.unparsable, c.unparsable);
    // Holds only while a row has no more than KeptUnparsableLines bad lines, since the count goes
    // on after the kept numbers stop.
    EXPECT_EQ(list.unparsableCount, c.unparsable.size());
    EXPECT_EQ(list.assumedByLength, c.assumed);
}

// Sha256 is already the digest string in this file, so the algorithm needs a name of its own.
constexpr HashAlgorithm Sha256Algorithm = HashAlgorithm::Sha256;
constexpr HashAlgorithm Blake2b = HashAlgorithm::Blake2b512;

// The list's name settles only what length leaves open: in "b2sums.txt" the 128-digit line is
// BLAKE2b, while the 32-digit one is still MD5 by length and listed as assumed. In hashdeep rows
// the file name is the last column and takes the rest of the line, commas included. The folder of
// "Invoked from" is cut off whole: "/home/u/disc/a.txt" becomes "a.txt", but "/home/u/disc2/x"
// merely shares its first letters and stays absolute.
INSTANTIATE_TEST_SUITE_P(Lists, ChecksumListTable,
    ::testing::Values(ListCase { .name = "ReversedFirstLineMakesLaterMarksPartOfTheName",
                          .text = Sha256 + " a\n" + Sha256 + "  b\n" + Sha256 + " *c\n",
                          .entries = { { "a", Sha256Algorithm }, { " b", Sha256Algorithm }, { "*c", Sha256Algorithm } },
                          .assumed = { Sha256Algorithm } },
        ListCase { .name = "CoreutilsFirstLineRefusesReversedLines",
            .text = Sha256 + "  a\n" + Sha256 + " b\n" + Sha256 + " *c\n",
            .entries = { { "a", Sha256Algorithm }, { "c", Sha256Algorithm } },
            .unparsable = { 2 },
            .assumed = { Sha256Algorithm } },
        ListCase { .name = "TaggedAndBadLinesDecideNothing",
            .text = "SHA256 (t) = " + Sha256 + "\nnot a line\n" + Sha256 + " x\n" + Sha256 + "  y\n",
            .entries = { { "t", Sha256Algorithm }, { "x", Sha256Algorithm }, { " y", Sha256Algorithm } },
            .unparsable = { 2 },
            .assumed = { Sha256Algorithm } },
        ListCase { .name = "B2sumsIsBlake2b",
            .text = Sha512 + "  a\n",
            .fileName = "B2SUMS",
            .entries = { { "a", Blake2b } } },
        ListCase { .name = "DotB2IsBlake2b",
            .text = Sha512 + "  a\n",
            .fileName = "disc.b2",
            .entries = { { "a", Blake2b } } },
        ListCase { .name = "Sha512sumsIsSha512",
            .text = Sha512 + "  a\n",
            .fileName = "SHA512SUMS",
            .entries = { { "a", HashAlgorithm::Sha512 } } },
        ListCase { .name = "AnyOtherNameAssumesSha512",
            .text = Sha512 + "  a\n",
            .entries = { { "a", HashAlgorithm::Sha512 } },
            .assumed = { HashAlgorithm::Sha512 } },
        ListCase { .name = "TheNameSaysNothingOfOtherLengths",
            .text = Sha512 + "  a\n" + Md5 + "  b\n",
            .fileName = "b2sums.txt",
            .entries = { { "a", Blake2b }, { "b", HashAlgorithm::Md5 } },
            .assumed = { HashAlgorithm::Md5 } },
        ListCase { .name = "TagsNeedNoName",
            .text = "BLAKE2b (a) = " + Sha512 + "\nMD5 (b) = " + Md5 + "\n",
            .entries = { { "a", Blake2b }, { "b", HashAlgorithm::Md5 } } },
        // hashdeep's lists: every checksum of a line; names relative to where it was made.
        ListCase { .name = "HashdeepEveryChecksumOfALine",
            .text = "%%%% HASHDEEP-1.0\n%%%% size,md5,sha256,filename\n## Invoked from: /home/u/disc\n## $ hashdeep "
                    "-r .\n##\n5,"
                + Md5 + "," + Sha256 + ",/home/u/disc/a.txt\n1," + Md5 + "," + Sha256 + ",./b,with,commas\n",
            .entries = { { "a.txt", HashAlgorithm::Md5 }, { "a.txt", Sha256Algorithm },
                { "b,with,commas", HashAlgorithm::Md5 }, { "b,with,commas", Sha256Algorithm } } },
        ListCase { .name = "HashdeepNamesOutsideItsFolderStayAbsolute",
            .text = "%%%% HASHDEEP-1.0\r\n%%%% size,sha1,filename\r\n## Invoked from: /home/u/disc\r\n1," + Sha1
                + ",/home/u/disc2/x\r\n",
            .entries = { { "/home/u/disc2/x", HashAlgorithm::Sha1 } } },
        ListCase { .name = "HashdeepColumnsNotComputedAreLeftAside",
            .text = "%%%% HASHDEEP-1.0\n%%%% size,tiger,sha256,filename\n1," + std::string(48, 'e') + "," + Sha256
                + ",a\n2," + std::string(48, 'e') + ",x,b\n",
            .entries = { { "a", Sha256Algorithm } },
            .unparsable = { 4 } },
        ListCase { .name = "HashdeepBadLines",
            .text = "%%%% HASHDEEP-1.0\n1," + Md5 + ",before-columns\n%%%% size,md5,filename\nx," + Md5 + ",a\n1," + Md5
                + "\n1,abc,b\n%%%% HASHDEEP-1.0\n%%%% size,md5,filename\n1," + Md5 + ",c\n",
            .entries = { { "c", HashAlgorithm::Md5 } },
            .unparsable = { 2, 4, 5, 6 } },
        ListCase { .name = "HashdeepOnlyWithItsHeaderFirst",
            .text = "## %%%% HASHDEEP-1.0\n" + Md5 + "  a\n",
            .entries = { { "a", HashAlgorithm::Md5 } },
            .assumed = { HashAlgorithm::Md5 } },
        ListCase { .name = "EmptyList", .text = "", .entries = {} },
        ListCase { .name = "CommentsOnly", .text = "# nothing\n\n# here\n", .entries = {} }),
    [](const auto& item) { return std::string(item.param.name); });

// A column whose algorithm is not computed must not spoil its row: the MD5 next to it still gives
// an entry, and the column is reported by name so that a caller can say it went unchecked.
TEST(ChecksumListTest, HashdeepSizesAndColumnsNotComputed)
{
    const ChecksumList list = parseChecksumList(
        "%%%% HASHDEEP-1.0\n%%%% size,md5,whirlpool,filename\n12345," + Md5 + "," + std::string(128, 'f') + ",a\n");
    EXPECT_EQ(list.form, ChecksumListForm::Hashdeep);
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].size, 12345);
    EXPECT_EQ(list.entries[0].line, 3u);
    EXPECT_EQ(list.uncheckedColumns, std::vector<std::string> { "whirlpool" });
    // Lists without a size column give -1, because 0 is a real size, that of an empty file.
    EXPECT_EQ(parseChecksumList(Md5 + "  a\n").entries[0].size, -1);
}

TEST(ChecksumListTest, WritesHashdeepLists)
{
    // Writes a list and reads it back, so the writer and the parser are held to the same format.
    const std::string text = hashdeepHeader(HashAlgorithm::Sha256, "made here") + hashdeepLine(5, Sha256, "d/a,b");
    // The writer puts "./" before the name and leaves the comma as it is; the parser drops the
    // first and takes the second as part of the last column.
    EXPECT_EQ(text, "%%%% HASHDEEP-1.0\n%%%% size,sha256,filename\n## made here\n## \n5," + Sha256 + ",./d/a,b\n");
    const ChecksumList list = parseChecksumList(text);
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].name, "d/a,b");
    EXPECT_EQ(list.entries[0].size, 5);
    EXPECT_TRUE(canWriteHashdeep(HashAlgorithm::Md5));
    EXPECT_FALSE(canWriteHashdeep(HashAlgorithm::Sha512));
    // A line break in a name would end a one-line row too early, so such names have to be
    // recognised.
    EXPECT_TRUE(hasLineBreak("a\nb"));
}

TEST(ChecksumListTest, KeepsTheFirstBadLinesAndCountsTheRest)
{
    std::string text;
    // The number of bad lines must stay above KeptUnparsableLines, or the cap is never reached.
    for (int i = 0; i < 250; ++i)
        text += "bad\n";
    text += Sha256 + "  a\n";
    const ChecksumList list = parseChecksumList(text);
    // Guards front() and back(), which are undefined on an empty vector.
    ASSERT_EQ(list.unparsable.size(), KeptUnparsableLines);
    EXPECT_EQ(list.unparsable.front(), 1u);
    EXPECT_EQ(list.unparsable.back(), KeptUnparsableLines);
    EXPECT_EQ(list.unparsableCount, 250u);
    ASSERT_EQ(list.entries.size(), 1u);
    // The good line comes after 250 bad ones: reading and line counting go on once the cap is
    // reached.
    EXPECT_EQ(list.entries[0].line, 251u);
}

struct ListNameCase {
    const char* name;
    // No value means that the name tells nothing, which leaves the algorithm to tags or digest
    // length.
    std::optional<HashAlgorithm> algorithm;
};

TEST(ChecksumListTest, AlgorithmsTheListsNamesSay)
{
    // Case does not matter, and the algorithm may stand before "sum" or "sums" or be the
    // extension. A bare "sha256" or ".md5" is not enough, nor is "sums" without an algorithm.
    const ListNameCase cases[] = {
        { "SHA256SUMS", HashAlgorithm::Sha256 },
        { "sha1sums", HashAlgorithm::Sha1 },
        { "MD5SUMS", HashAlgorithm::Md5 },
        { "md5sum.txt", HashAlgorithm::Md5 },
        { "sha512sums.txt", HashAlgorithm::Sha512 },
        { "B2SUMS", HashAlgorithm::Blake2b512 },
        { "b2sum.txt", HashAlgorithm::Blake2b512 },
        { "disc.B2", HashAlgorithm::Blake2b512 },
        { "disc.blake2b", HashAlgorithm::Blake2b512 },
        { "disc.sha256", HashAlgorithm::Sha256 },
        { "disc.SHA1", HashAlgorithm::Sha1 },
        { "list.txt", std::nullopt },
        { "CHECKSUMS", std::nullopt },
        { ".md5", std::nullopt },
        { "sha256", std::nullopt },
        { "sums", std::nullopt },
        { "", std::nullopt },
    };
    // The name is added to the message because all rows share one test, and EXPECT lets the
    // remaining rows run after a failure.
    for (const ListNameCase& c : cases)
        EXPECT_EQ(algorithmOfListName(c.name), c.algorithm) << c.name;
}

TEST(ChecksumListTest, WritesWhatItReads)
{
    EXPECT_EQ(checksumLine(Sha256, "dir/a b.txt"), Sha256 + "  dir/a b.txt\n");
    // One special character is enough to put a backslash before the digest, which tells the reader
    // to undo the escapes. The name's backslash, newline and carriage return become two characters
    // each, so the entry stays on one line.
    EXPECT_EQ(checksumLine(Sha256, "a\\b\nc\rd"), "\\" + Sha256 + "  a\\\\b\\nc\\rd\n");
    // Names that could be confused with the format itself: escapes, a leading space or star that
    // resembles the mode mark, and the parentheses of the tag form.
    for (const std::string name : { "plain", "a\\b", "n\nl", "c\rr", " lead", "*star", "x (1)" }) {
        std::string line = checksumLine(Md5, name);
        // checksumLine ends its line with a newline, while parseChecksumLine is given single lines
        // without one.
        line.pop_back();
        const ChecksumLine parsed = parseChecksumLine(line);
        ASSERT_EQ(parsed.kind, ChecksumLineKind::Entry) << name;
        EXPECT_EQ(parsed.entry.name, name);
    }
}

} // namespace
} // namespace orbitest::test
