// BagIt bags as bagit-python reads them: tag files, percent-encoded paths, manifest lines and the
// whole bag read through the in-memory file system.
#include "checksums/BagIt.h"

#include "support/MemoryFileSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbitest::test {
namespace {

// Bags are parsed from text, first piece by piece (tag file, path, manifest, algorithm name) and
// then whole, through readBag on an in-memory file system. The digests are filler of the right
// length, since nothing here is hashed: the payload files they name are never even added, and
// readBag does not complain of that. What is wrong with a bag is gathered as a list of problems,
// which the tests compare as "file: text". The version in bagit.txt changes which files are read
// and what counts as a problem.
const std::string Sha256(64, 'c');
const std::string Md5(32, 'a');

TEST(BagTagFile, TagsFoldedValuesAndBadLines)
{
    // The byte-order mark is a literal of its own because a hex escape takes in every hex digit
    // after it, and the "Ba" of BagIt would be read as part of the last byte.
    const TagFile tags = parseTagFile("\xEF\xBB\xBF"
                                      "BagIt-Version: 1.0\n"
                                      "Tag-File-Character-Encoding:UTF-8\r\n"
                                      "\n"
                                      "External-Description: a long\n"
                                      "   description\n"
                                      "no colon here\n"
                                      "Payload-Oxum: 12.3\n"
                                      "Payload-Oxum: 99.9\n");
    EXPECT_EQ(tags.value("BagIt-Version"), "1.0");
    EXPECT_EQ(tags.value("Tag-File-Character-Encoding"), "UTF-8");
    // The line break and the indent of the folded line become one space.
    EXPECT_EQ(tags.value("External-Description"), "a long description");
    EXPECT_EQ(tags.value("Payload-Oxum"), "12.3"); // the first of two, as bagit-python takes it
    // A tag that is absent gives no value, which is not the same as an empty one.
    EXPECT_EQ(tags.value("Bagging-Date"), std::nullopt);
    EXPECT_EQ(tags.badLines, (std::vector<std::size_t> { 6 }));
}

struct PathCase {
    const char* name;
    std::string written;
    std::string meant;
};

void PrintTo(const PathCase& c, std::ostream* os)
{
    *os << c.name;
}

class BagPath : public ::testing::TestWithParam<PathCase> { };

TEST_P(BagPath, DecodesAsTheRfcSays)
{
    EXPECT_EQ(decodeBagPath(GetParam().written), GetParam().meant);
}

// Only %0A, %0D and %25 are decoded, in either case of the letters, and in a single pass: %250A
// becomes %0A and stops there. Any other percent sign stays as written, also at the end of the
// path, where fewer than two characters follow.
INSTANTIATE_TEST_SUITE_P(Paths, BagPath,
    ::testing::Values(PathCase { "Plain", "data/a b.txt", "data/a b.txt" },
        PathCase { "LineFeed", "data/new%0Aline", "data/new\nline" },
        PathCase { "CarriageReturnLowerCase", "data/cr%0dhere", "data/cr\rhere" },
        PathCase { "Percent", "data/100%25", "data/100%" },
        PathCase { "EncodedPercentIsNotDecodedTwice", "data/%250A", "data/%0A" },
        PathCase { "OtherPercentStaysAsItIs", "data/50% off", "data/50% off" },
        PathCase { "PercentAtTheEnd", "data/x%", "data/x%" },
        PathCase { "PercentAndOneDigit", "data/x%0", "data/x%0" }),
    [](const auto& item) { return std::string(item.param.name); });

TEST(BagManifest, LinesAsBagitPythonReadsThem)
{
    Bag bag;
    // Set by hand, as readBag is not run here. The version matters to the last line below: a bag
    // of version 0.95 may list the same line twice.
    bag.version = "1.0";
    readManifest("\xEF\xBB\xBF" + Sha256 + "  data/a.txt\n" + "# a comment\n\n" + Sha256 + " *data/b%0Ac\n"
            + std::string(64, 'C') + "\tdata/./sub//d\n" + Sha256 + "  ../outside\n" + Sha256 + "  /etc/passwd\n"
            + Sha256 + "  ~/x\n" + "abc  data/short\n" + Sha256 + "\n" + Sha256 + "  data/a.txt\n",
        HashAlgorithm::Sha256, "manifest-sha256.txt", bag);
    std::vector<std::string> names;
    for (const ChecksumEntry& entry : bag.list.entries)
        names.push_back(entry.name + " " + entry.digest.substr(0, 2));
    // Digests are brought to lower case and paths cleaned: data/./sub//d becomes data/sub/d. The
    // repeated data/a.txt is kept once.
    EXPECT_EQ(names, (std::vector<std::string> { "data/a.txt cc", "data/b\nc cc", "data/sub/d cc" }));
    std::vector<std::string> problems;
    for (const BagProblem& problem : bag.problems)
        problems.push_back(problem.file + ": " + problem.text);
    // The repeated path comes after the problems with line numbers, though it has none itself. Its
    // two digests agree; when they differ the text says so, as the case ConflictingChecksums
    // shows.
    EXPECT_EQ(problems,
        (std::vector<std::string> { "manifest-sha256.txt: line 6 names a path outside the bag",
            "manifest-sha256.txt: line 7 names a path outside the bag",
            "manifest-sha256.txt: line 8 names a path outside the bag",
            "manifest-sha256.txt: line 9 is not a checksum line", "manifest-sha256.txt: line 10 is not a checksum line",
            "manifest-sha256.txt: data/a.txt is listed more than once" }));
}

TEST(BagManifest, AlgorithmsByTheManifestsName)
{
    EXPECT_EQ(algorithmOfManifest("manifest-sha512.txt", "manifest-"), HashAlgorithm::Sha512);
    EXPECT_EQ(algorithmOfManifest("tagmanifest-md5.txt", "tagmanifest-"), HashAlgorithm::Md5);
    EXPECT_EQ(algorithmOfManifest("manifest-blake2b.txt", "manifest-"), HashAlgorithm::Blake2b512);
    // The prefix fits, but the algorithm is not one that is computed.
    EXPECT_EQ(algorithmOfManifest("manifest-sha384.txt", "manifest-"), std::nullopt);
    // The prefix must stand at the start of the name; "manifest-" further in does not count.
    EXPECT_EQ(algorithmOfManifest("tagmanifest-md5.txt", "manifest-"), std::nullopt);
}

class BagReading : public ::testing::Test {
protected:
    BagReading()
    {
        fs.addRoot("E:\\");
        fs.addDir("E:\\bag\\");
        // Without this folder every bag would have one more problem, the one that NoPayloadFolder
        // expects.
        fs.addDir("E:\\bag\\data\\");
    }

    void tagFile(const std::string& name, const std::string& text) { fs.addContentFile("E:\\bag\\" + name, text); }

    [[nodiscard]] std::vector<std::string> problems() const
    {
        std::vector<std::string> texts;
        // A problem of the bag as a whole has an empty file, so its text begins with ": ".
        for (const BagProblem& problem : bag.problems)
            texts.push_back(problem.file + ": " + problem.text);
        return texts;
    }

    MemoryFileSystem fs;
    Bag bag;
};

TEST_F(BagReading, AWholeBag)
{
    tagFile("bagit.txt", "BagIt-Version: 1.0\nTag-File-Character-Encoding: UTF-8\n");
    tagFile("bag-info.txt", "Payload-Oxum: 5.1\n");
    tagFile("manifest-sha256.txt", Sha256 + "  data/a.txt\n");
    tagFile("manifest-md5.txt", Md5 + "  data/a.txt\n");
    tagFile("tagmanifest-sha256.txt", Sha256 + "  bagit.txt\n");
    tagFile("fetch.txt", "https://example.org/b 10 data/b%25.txt\nfile:///c - data/c\n");
    // readBag is given the path of bagit.txt, and the folder that holds it becomes the root, with
    // its closing backslash.
    bag = readBag(fs, "E:\\bag\\bagit.txt");
    EXPECT_EQ(bag.root, "E:\\bag\\");
    EXPECT_EQ(bag.version, "1.0");
    // The names come sorted: md5 stands first although sha256 was added before it.
    EXPECT_EQ(bag.manifests, (std::vector<std::string> { "manifest-md5.txt", "manifest-sha256.txt" }));
    EXPECT_EQ(bag.tagManifests, (std::vector<std::string> { "tagmanifest-sha256.txt" }));
    ASSERT_TRUE(bag.oxum);
    // Payload-Oxum is octets and then files, so 5.1 means 5 bytes in 1 file and is not a decimal
    // number.
    EXPECT_EQ(bag.oxum->bytes, 5);
    EXPECT_EQ(bag.oxum->files, 1);
    // Paths in fetch.txt are decoded like those of a manifest. A length of "-" is accepted, and so
    // is a file URL with no host.
    EXPECT_EQ(bag.toBeFetched, (std::vector<std::string> { "data/b%.txt", "data/c" }));
    // One entry from each of the two payload manifests and one from the tag manifest: the same
    // file under two algorithms counts twice.
    EXPECT_EQ(bag.list.entries.size(), 3u);
    EXPECT_EQ(problems(), std::vector<std::string> {});
}

struct BagFault {
    const char* name;
    std::string declaration;
    std::vector<std::pair<std::string, std::string>> files;
    std::string problem; // one of the bag's problems
};

void PrintTo(const BagFault& c, std::ostream* os)
{
    *os << c.name;
}

// BagReading is a plain fixture, so the parameter comes from WithParamInterface. Its constructor
// still builds the bag's folders before each case.
class BagFaults : public BagReading, public ::testing::WithParamInterface<BagFault> { };

TEST_P(BagFaults, AreTheBagsProblems)
{
    const BagFault& c = GetParam();
    tagFile("bagit.txt", c.declaration);
    for (const auto& [name, text] : c.files)
        tagFile(name, text);
    bag = readBag(fs, "E:\\bag\\bagit.txt");
    const std::vector<std::string> found = problems();
    // The problem has to be among those found, not the only one, so a fault may bring others with
    // it.
    EXPECT_NE(std::find(found.begin(), found.end(), c.problem), found.end()) << ::testing::PrintToString(found);
}

const std::string Declaration = "BagIt-Version: 1.0\nTag-File-Character-Encoding: UTF-8\n";
// Uses Sha256, which must stay defined above: objects of one source file are initialised in the
// order of their definitions.
const std::pair<std::string, std::string> Manifest { "manifest-sha256.txt", Sha256 + "  data/a.txt\n" };

// Each case breaks one thing in a bag that is otherwise accepted. Of two manifests for one
// algorithm the first in order is read and the other is the problem: capitals sort before small
// letters, so MANIFEST-SHA256.TXT is read and manifest-sha256.txt is named.
INSTANTIATE_TEST_SUITE_P(Bags, BagFaults,
    ::testing::Values(BagFault { "ByteOrderMark", "\xEF\xBB\xBF" + Declaration, { Manifest },
                          "bagit.txt: it begins with a byte-order mark, which bagit.txt may not" },
        BagFault {
            "NoVersion", "Tag-File-Character-Encoding: UTF-8\n", { Manifest }, "bagit.txt: it has no BagIt-Version" },
        BagFault { "VersionNotANumber", "BagIt-Version: one\nTag-File-Character-Encoding: UTF-8\n", { Manifest },
            "bagit.txt: its BagIt-Version one is not MAJOR.MINOR" },
        BagFault { "VersionTooNew", "BagIt-Version: 2.0\nTag-File-Character-Encoding: UTF-8\n", { Manifest },
            "bagit.txt: BagIt-Version 2.0 is not one this program reads (0.93 to 1.x)" },
        BagFault {
            "NoEncoding", "BagIt-Version: 1.0\n", { Manifest }, "bagit.txt: it has no Tag-File-Character-Encoding" },
        BagFault { "AnotherEncoding", "BagIt-Version: 1.0\nTag-File-Character-Encoding: ISO-8859-1\n", { Manifest },
            "bagit.txt: its tag files are in ISO-8859-1, which this program does not read (only UTF-8)" },
        BagFault { "NoManifest", Declaration, {}, ": the bag has no payload manifest (manifest-ALGORITHM.txt)" },
        BagFault { "AnAlgorithmNotComputed", Declaration, { Manifest, { "manifest-sha384.txt", "" } },
            "manifest-sha384.txt: its checksums are of an algorithm this program does not compute" },
        BagFault { "TwoManifestsOfOneAlgorithm", Declaration, { Manifest, { "MANIFEST-SHA256.TXT", "" } },
            "manifest-sha256.txt: another manifest of its algorithm is read already" },
        BagFault { "MalformedOxum", Declaration, { Manifest, { "bag-info.txt", "Payload-Oxum: 12\n" } },
            "bag-info.txt: its Payload-Oxum 12 is not OCTETS.FILES" },
        BagFault { "AFileInOneManifestOnly", Declaration, { Manifest, { "manifest-md5.txt", Md5 + "  data/b.txt\n" } },
            "manifest-md5.txt: data/a.txt is not in it, though another manifest names it" },
        BagFault { "ConflictingChecksums", Declaration,
            { { "manifest-sha256.txt", Sha256 + "  data/a.txt\n" + std::string(64, 'd') + "  data/a.txt\n" } },
            "manifest-sha256.txt: data/a.txt is listed more than once, with different checksums" },
        BagFault { "FetchOutsideTheBag", Declaration, { Manifest, { "fetch.txt", "https://example.org/x 1 ../x\n" } },
            "fetch.txt: line 1 names a path outside the bag" },
        BagFault { "FetchWithoutHost", Declaration, { Manifest, { "fetch.txt", "example.org/x 1 data/x\n" } },
            "fetch.txt: line 1: the URL is not well formed" },
        BagFault { "FetchLineShort", Declaration, { Manifest, { "fetch.txt", "https://example.org/x data/x\n" } },
            "fetch.txt: line 1 is not URL LENGTH FILENAME" }),
    [](const auto& item) { return std::string(item.param.name); });

TEST_F(BagReading, NoPayloadFolder)
{
    fs.addDir("E:\\empty\\");
    fs.addContentFile("E:\\empty\\bagit.txt", Declaration);
    // An empty manifest still counts as one, so the missing payload folder is the only problem.
    fs.addContentFile("E:\\empty\\manifest-md5.txt", "");
    bag = readBag(fs, "E:\\empty\\bagit.txt");
    EXPECT_EQ(problems(), (std::vector<std::string> { ": the bag has no payload folder data" }));
}

// Before 0.97 bagit-python reads no tag manifest; before 0.96 the information file had another name.
TEST_F(BagReading, OlderVersions)
{
    tagFile("bagit.txt", "BagIt-Version: 0.95\nTag-File-Character-Encoding: UTF-8\n");
    tagFile("package-info.txt", "Payload-Oxum: 3.1\n");
    // In a bag of version 1.0 the second line would be reported as listed more than once.
    tagFile("manifest-md5.txt", Md5 + "  data/a.txt\n" + Md5 + "  data/a.txt\n");
    tagFile("tagmanifest-md5.txt", Md5 + "  bagit.txt\n");
    bag = readBag(fs, "E:\\bag\\bagit.txt");
    EXPECT_EQ(bag.infoFile, "package-info.txt");
    ASSERT_TRUE(bag.oxum);
    EXPECT_EQ(bag.oxum->bytes, 3);
    // The tag manifest is there, but at version 0.95 it is passed over.
    EXPECT_TRUE(bag.tagManifests.empty());
    EXPECT_EQ(problems(), std::vector<std::string> {}); // the same line twice was allowed then
}

} // namespace
} // namespace orbitest::test
