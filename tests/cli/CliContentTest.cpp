// verify, hash and compare-content end to end: trees and checksum lists made by coreutils at
// test time (sha256sum, sha256sum --tag, md5sum), names with spaces, backslashes and newlines,
// and the exit status of each outcome.
#include "CliTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace orbitest::test {
namespace {

// Runs a shell command line; its exit status, or -1.
int sh(const std::string& script)
{
    // std::system gives a wait status, not an exit code: on Linux an exit with 1 arrives as 256,
    // and WEXITSTATUS turns it back into 1. A shell ended by a signal has no exit code, so the
    // answer is -1, which no real status from 0 to 255 can equal.
    const int raw = std::system(script.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Call discTree before makeList: the list tools run on whatever lies on the disc at that moment,
// and a test damages the disc only afterwards.
class CliContentTest : public CliTest {
protected:
    // a.txt, "with space.txt", Sub/b.bin (two blocks and a bit), an empty file, and the names
    // coreutils escapes: one holding a backslash, one holding a newline.
    void discTree(const fs::path& root)
    {
        // The counts expected throughout this file rest on these six files: "all 6 listed files",
        // the bad line numbered 7, the 4 that are ok in the JSON test. Adding or removing one here
        // means changing them all.
        file(root / "a.txt", "alpha");
        file(root / "with space.txt", "space");
        file(root / "Sub" / "b.bin", std::string(5000, 'b'));
        file(root / "Sub" / "empty", "");
        // On Linux a backslash is an ordinary character in a name, so this is one file in the root
        // and not a file in a folder "back".
        file(root / "back\\slash", "backslash");
        file(root / "new\nline", "newline");
    }

    // Runs a coreutils command line in the disc's folder; the list is made beside the disc and
    // moved in, so it does not name itself.
    void makeList(const std::string& command, const std::string& listName)
    {
        // The && chain stops at the first failing step, so a failed command leaves no list on the
        // disc. The redirection binds to the last command of a pipeline only, so a listCommand
        // made of several commands needs braces around it, as the row AnUnparsableLineFails has.
        const std::string script
            = "cd '" + disc.string() + "' && " + command + " > ../list.tmp && mv ../list.tmp '" + listName + "'";
        // ASSERT_EQ needs a function that returns void, and on failure it leaves makeList only,
        // not the test that called it.
        ASSERT_EQ(sh(script), 0) << script;
    }
};

// Keeps the lines that begin with "FAIL ", in their order, each closed by a line break. A run
// without failures gives an empty string, so comparing the result for equality also catches a FAIL
// line nobody expected.
std::string failLines(const std::string& out)
{
    std::string lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("FAIL ", 0) == 0)
            lines += line + "\n";
    return lines;
}

// Names travel between the three programs with a NUL after each, as the name holding a newline
// would otherwise be split in two. The names come out with "./" in front. The trailing space lets
// a row append its tool directly, but two plain literals cannot be added, hence
// std::string(FindAll) in the rows.
const char* const FindAll = "find . -type f -print0 | sort -z | xargs -0 ";

// Rows use designated initialisers, which must follow the order of declaration, so a new field's
// position decides where rows can name it. The fields with a default of {} may be left out of a
// row.
struct VerifyCase {
    std::string name;
    std::string listCommand; // run in the disc folder
    std::string listName;
    std::function<void(const fs::path&)> change = {}; // done to the disc once the list is made
    Args extra = {};
    int status;
    std::string failLines; // every FAIL line, in order
    std::string lastLine; // the summary's last line
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// VerifyCase. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const VerifyCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture already derives from ::testing::Test through CliTest, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class CliVerify : public CliContentTest, public ::testing::WithParamInterface<VerifyCase> { };

TEST_P(CliVerify, ExactVerdictsAndExitStatus)
{
    const VerifyCase& c = GetParam();
    discTree(disc);
    makeList(c.listCommand, c.listName);
    // An empty std::function converts to false; calling it would throw std::bad_function_call. The
    // change has to come after makeList, or the list would record the damaged state and verify
    // would pass.
    if (c.change)
        c.change(disc);
    Args args { "--drive", "X", "verify" };
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const CliRun run = cli(mapped(args));
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_EQ(failLines(run.out), c.failLines);
    // The added line break pins the end of the expected text, so a longer line that merely starts
    // with it does not match.
    EXPECT_TRUE(contains(run.out, c.lastLine + "\n")) << run.out;
}

// In the rows below this line stands before missing files, an empty list and a bad line's number,
// but not before a file whose content differs. It is printed with "FAIL " in front, so failLines
// keeps it.
const std::string Marker = ".-=== No matching directory or files ===-.";

INSTANTIATE_TEST_SUITE_P(Lists, CliVerify,
    ::testing::Values(VerifyCase { .name = "Sha256sumWithDotSlashAndEscapedNames",
                          .listCommand = std::string(FindAll) + "sha256sum",
                          .listName = "SHA256SUMS",
                          .status = 0,
                          .failLines = "",
                          .lastLine = "Checksum list X:\\SHA256SUMS: all 6 listed files match!" },
        VerifyCase { .name = "Sha256sumTagForm",
            .listCommand = std::string(FindAll) + "sha256sum --tag",
            .listName = "disc.sha256",
            .status = 0,
            .failLines = "",
            .lastLine = "Checksum list X:\\disc.sha256: all 6 listed files match!" },
        VerifyCase { .name = "Md5sumWithoutDotSlash",
            .listCommand = "md5sum a.txt 'with space.txt' Sub/b.bin Sub/empty 'back\\slash' \"$(printf 'new\\nline')\"",
            .listName = "md5sum.txt",
            .status = 0,
            .failLines = "",
            .lastLine = "Checksum list X:\\md5sum.txt: all 6 listed files match!" },
        VerifyCase { .name = "B2sumByTheListsName",
            .listCommand = std::string(FindAll) + "b2sum",
            .listName = "B2SUMS",
            .status = 0,
            .failLines = "",
            .lastLine = "Checksum list X:\\B2SUMS: all 6 listed files match!" },
        VerifyCase { .name = "B2sumTagForm",
            .listCommand = std::string(FindAll) + "b2sum --tag",
            .listName = "checksums.txt",
            .extra = { "--manifest", "X:\\checksums.txt" },
            .status = 0,
            .failLines = "",
            .lastLine = "Checksum list X:\\checksums.txt: all 6 listed files match!" },
        // md5 -r's form: checksum, one space, name; the escaped names keep their backslash.
        VerifyCase { .name = "BsdReversedForm",
            .listCommand = std::string(FindAll) + "sha256sum | sed 's/^\\(\\\\\\?[0-9a-f]*\\)  /\\1 /'",
            .listName = "SHA256SUMS",
            .status = 0,
            .failLines = "",
            .lastLine = "Checksum list X:\\SHA256SUMS: all 6 listed files match!" },
        VerifyCase { .name = "EmptyListFails",
            .listCommand = "true",
            .listName = "SHA256SUMS",
            .status = 1,
            .failLines = "FAIL " + Marker + "\nFAIL X:\\SHA256SUMS\n",
            .lastLine = "Checksum list X:\\SHA256SUMS: no properly formatted checksum lines found!" },
        VerifyCase { .name = "SameSizeChange",
            .listCommand = std::string(FindAll) + "sha256sum",
            .listName = "SHA256SUMS",
            .change = [](const fs::path& d) { std::ofstream(d / "with space.txt", std::ios::binary) << "spacE"; },
            .status = 1,
            .failLines = "FAIL X:\\with space.txt\n",
            .lastLine = "Checksum list X:\\SHA256SUMS: 1 files don't match, 0 can't be read, 0 are missing!" },
        VerifyCase { .name = "EmptiedFile",
            .listCommand = std::string(FindAll) + "sha256sum",
            .listName = "SHA256SUMS",
            .change = [](const fs::path& d) { std::ofstream(d / "a.txt", std::ios::binary); },
            .status = 1,
            .failLines = "FAIL X:\\a.txt\n",
            .lastLine = "Checksum list X:\\SHA256SUMS: 1 files don't match, 0 can't be read, 0 are missing!" },
        VerifyCase { .name = "MissingFiles",
            .listCommand = std::string(FindAll) + "sha256sum",
            .listName = "SHA256SUMS",
            .change =
                [](const fs::path& d) {
                    fs::remove(d / "Sub" / "b.bin");
                    // The report uses the backslash as its path separator, so the one in this name
                    // is expected as U+F05C, the bytes EF 81 9C, and cannot be taken for a folder
                    // boundary.
                    fs::remove(d / "back\\slash");
                },
            .status = 1,
            .failLines = "FAIL " + Marker + "\nFAIL X:\\Sub\\b.bin\nFAIL X:\\back\xEF\x81\x9Cslash\n",
            .lastLine = "Checksum list X:\\SHA256SUMS: 0 files don't match, 0 can't be read, 2 are missing!" },
        VerifyCase { .name = "ExtraFilesAreANote",
            .listCommand = std::string(FindAll) + "sha256sum",
            .listName = "SHA256SUMS",
            .change = [](const fs::path& d) { std::ofstream(d / "Sub" / "extra.txt") << "extra"; },
            .status = 0,
            .failLines = "",
            .lastLine = "1 files are not in the list." },
        VerifyCase { .name = "StrictFailsExtraFiles",
            .listCommand = std::string(FindAll) + "sha256sum",
            .listName = "SHA256SUMS",
            .change = [](const fs::path& d) { std::ofstream(d / "Sub" / "extra.txt") << "extra"; },
            .extra = { "--strict" },
            .status = 1,
            .failLines = "FAIL X:\\Sub\\extra.txt\n",
            .lastLine = "1 files are not in the list and count as damaged !" },
        VerifyCase { .name = "AnUnparsableLineFails",
            .listCommand = "{ " + std::string(FindAll) + "sha256sum; echo 'not a checksum line'; }",
            .listName = "SHA256SUMS",
            .status = 1,
            .failLines = "FAIL " + Marker + "\nFAIL X:\\SHA256SUMS:7\n",
            .lastLine = "1 line of the list is not a checksum line!" }),
    [](const auto& item) { return item.param.name; });

TEST_F(CliContentTest, VerifyJsonNamesEveryKindOfFailure)
{
    discTree(disc);
    makeList(std::string(FindAll) + "sha256sum", "SHA256SUMS");
    // Still five bytes, as "alpha" was, so the file has to come out as mismatched by its digest
    // and not by its size.
    std::ofstream(disc / "a.txt", std::ios::binary) << "alphA";
    fs::remove(disc / "Sub" / "empty");
    std::ofstream(disc / "extra") << "x";
    const CliRun run = cli(mapped({ "--drive", "X", "--json", "verify" }));
    EXPECT_EQ(run.status, 1) << run.err;
    const JsonValue report = parseJson(run.out);
    // Both sides are parsed, so spacing in the output does not matter. Of six listed files one is
    // changed and one removed, which leaves 4 ok. The list file lies on the disc too, yet
    // notCovered names only "extra".
    EXPECT_EQ(report["content"],
        parseJson(R"({"ok":4,"mismatched":["X:\\a.txt"],"unreadable":[],"missing":["X:\\Sub\\empty"],)"
                  R"("notCovered":["X:\\extra"],"zeroLength":[],"badLines":[],"checksumList":"X:\\SHA256SUMS"})"))
        << run.out;
    // Each failed entry's reason beside the content object.
    EXPECT_TRUE(holds(failureKinds(report), "X:\\a.txt mismatch")) << run.out;
    EXPECT_TRUE(holds(failureKinds(report), "X:\\Sub\\empty missing")) << run.out;
}

TEST_F(CliContentTest, VerifyAgainstAListKeptElsewhere)
{
    discTree(disc);
    const fs::path list = m_base / "kept.md5";
    // makeList is not used here, because it would move the list onto the disc, and the last run of
    // this test needs a root without one.
    ASSERT_EQ(sh("cd '" + disc.string() + "' && " + FindAll + "md5sum > '" + list.string() + "'"), 0);
    CliRun run = cli(mapped({ "--drive", "X", "verify", "--manifest", list.string() }));
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    // A list that cannot be opened gives status 2, which keeps a wrong option apart from the
    // status 1 of a damaged disc.
    run = cli(mapped({ "--drive", "X", "verify", "--manifest", (m_base / "none.md5").string() }));
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(contains(run.err, "Cannot open the checksum list")) << run.err;
    run = cli(mapped({ "--drive", "X", "verify" })); // none in the disc's root
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(contains(run.err, "No checksum list in X:\\")) << run.err;
}

TEST_F(CliContentTest, HashListsAreAcceptedBySha256sumAndMd5sum)
{
    discTree(disc);
    const fs::path list = m_base / "made.sha256";
    CliRun run = cli(mapped({ "--drive", "X", "hash", "--output", list.string() }));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "Checksum list of 6 files (SHA256) written.\n")) << run.out;
    // The names in the list are relative, so the tool must run inside the disc folder. With
    // --strict a badly formed line fails the check too, where sha256sum would otherwise only warn.
    EXPECT_EQ(sh("cd '" + disc.string() + "' && sha256sum -c --strict --quiet '" + list.string() + "'"), 0);
    // Sorted by name, byte for byte; the escaped names in coreutils' form.
    const std::string text = m_tree.read(list.string());
    // In byte order 'S' (0x53) comes before 'a' (0x61), so Sub/b.bin precedes a.txt; a sort that
    // ignores case would turn them round.
    EXPECT_LT(text.find("  Sub/b.bin\n"), text.find("  a.txt\n"));
    // coreutils marks a line with an escaped name by a leading backslash, then writes a backslash
    // in the name as two and a newline as \n. The C++ literals double each of these once more.
    EXPECT_TRUE(contains(text, "\\") && contains(text, "  back\\\\slash\n") && contains(text, "  new\\nline\n"))
        << text;

    run = cli(mapped({ "--drive", "X", "hash", "--algorithm", "md5", "--output", (m_base / "made.md5").string() }));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        sh("cd '" + disc.string() + "' && md5sum -c --strict --quiet '" + (m_base / "made.md5").string() + "'"), 0);
}

TEST_F(CliContentTest, HashToStandardOutputLeavesTheReportToStandardError)
{
    discTree(disc);
    const fs::path list = m_base / "made.sha256";
    ASSERT_EQ(cli(mapped({ "--drive", "X", "hash", "--output", list.string() })).status, 0);
    const CliRun run = cli(mapped({ "--drive", "X", "hash" }));
    EXPECT_EQ(run.status, 0) << run.err;
    // Equality with the list written by --output shows that nothing else is mixed into standard
    // output, so it can be redirected into a usable list.
    EXPECT_EQ(run.out, m_tree.read(list.string()));
    EXPECT_TRUE(contains(run.err, "PASS X:\\a.txt\n")) << run.err;
}

TEST_F(CliContentTest, HashLeavesOutWhatCannotBeReadAndAListThatCannotBeWrittenIsStatusFour)
{
    // Mode 0 stops an ordinary user only; root would read the file regardless.
    discTree(disc);
    ::chmod((disc / "a.txt").c_str(), 0);
    // The mode is set with chmod, since the mode of a newly created folder is cut down by the
    // umask.
    fs::create_directories(m_base / "open");
    ::chmod((m_base / "open").c_str(), 0777);
    const fs::path list = m_base / "open" / "made.sha256";
    CliRun run = cli(mapped({ "--drive", "X", "hash", "--output", list.string() }), true);
    // One unreadable file makes the status 1, but the list is still written with the other five: 6
    // - 1 = 5.
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_EQ(failLines(run.out), "FAIL X:\\a.txt\n");
    EXPECT_FALSE(contains(m_tree.read(list.string()), "a.txt"));
    EXPECT_TRUE(contains(run.out, "Checksum list of 5 files (SHA256) written, without the 1 damaged ones!\n"));

    // Where the list cannot be written is known before the disc is read.
    run = cli(mapped({ "--drive", "X", "hash", "--output", (m_base / "made.sha256").string() }), true);
    EXPECT_EQ(run.status, 4) << run.out << run.err;
    // Empty output shows that the scan never started: a.txt is still unreadable and would have
    // given a FAIL line.
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(contains(run.err, "cannot write the checksum list to " + (m_base / "made.sha256").string() + ": "))
        << run.err;
}

TEST_F(CliContentTest, HashLeavesItsOwnListOutOfItself)
{
    discTree(disc);
    const fs::path list = disc / "SHA256SUMS";
    ASSERT_EQ(cli(mapped({ "--drive", "X", "hash", "--output", list.string() })).status, 0);
    // The second run matters most: now the list of the first run lies on the disc when the scan
    // starts, and hashing it would record a digest that is stale as soon as the new list is
    // written.
    ASSERT_EQ(cli(mapped({ "--drive", "X", "hash", "--output", list.string() })).status, 0);
    EXPECT_FALSE(contains(m_tree.read(list.string()), "SHA256SUMS"));
    // With --strict an unlisted file fails the disc, so status 0 also shows that verify does not
    // count the list itself as one.
    EXPECT_EQ(cli(mapped({ "--drive", "X", "verify", "--strict" })).status, 0);
}

TEST_F(CliContentTest, CompareContentFindsChangedBytesAndFilesMissingOnEitherSide)
{
    discTree(disc);
    discTree(reference);
    CliRun run = cli(mapped({ "--drive", "X", "--reference", "Y:\\", "compare-content" }));
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "Compared with Y:\\: all 6 files have the same content!\n")) << run.out;

    // 4999 bytes and one capital letter make 5000 again, with the difference in the very last
    // byte. A comparison of sizes, or one that stops before the end of the file, would miss it.
    std::ofstream(reference / "Sub" / "b.bin", std::ios::binary) << std::string(4999, 'b') << 'B';
    std::ofstream(disc / "only on disc") << "d";
    std::ofstream(reference / "Sub" / "only in reference") << "r";
    // This time the reference is given as a native path; the report still has to name it as Y:.
    run = cli(mapped({ "--drive", "X", "--reference", reference.string(), "compare-content" }));
    EXPECT_EQ(run.status, 1);
    const std::string fails = failLines(run.out);
    EXPECT_TRUE(contains(fails, "FAIL X:\\Sub\\b.bin\n")) << fails;
    EXPECT_TRUE(contains(fails, "FAIL X:\\only on disc\n")) << fails;
    EXPECT_TRUE(contains(fails, "FAIL " + Marker + "\nFAIL Y:\\Sub\\only in reference\n")) << fails;
    // The two missing files are one from each side. The one found only in the reference follows
    // the marker line, while the one found only on the disc is an ordinary FAIL line on X:.
    EXPECT_TRUE(contains(run.out, "Compared with Y:\\: 1 files don't have the same content, 2 are missing!\n"));
}

// A libcrypto that refuses an algorithm (here every one: a configuration that allows FIPS
// algorithms only, with no FIPS provider) is a settings error naming it, before anything is read.
TEST_F(CliContentTest, AnAlgorithmOpenSslRefusesIsASettingsError)
{
    discTree(disc);
    makeList(std::string(FindAll) + "md5sum", "MD5SUMS");
    const fs::path config = m_base / "fips.cnf";
    // OpenSSL picks only implementations that match the default properties, so with fips=yes and
    // no provider offering any, each request for a digest fails.
    std::ofstream(config) << "openssl_conf = init\n[init]\nalg_section = algorithms\n[algorithms]\n"
                             "default_properties = fips=yes\n";
    // OPENSSL_CONF is handed to the child alone, so the test program and the md5sum call above
    // keep their normal configuration.
    const auto run = [&](const Args& args) {
        ChildProcess child(cliCommand(mapped(args)), Args { configVariable(), "OPENSSL_CONF=" + config.string() });
        return finish(child);
    };
    const CliRun verify = run({ "--drive", "X", "verify" });
    EXPECT_EQ(verify.status, 2) << verify.out << verify.err;
    EXPECT_EQ(verify.out, "");
    EXPECT_TRUE(contains(verify.err,
        "Cannot compute MD5 checksums, which the checksum list X:\\MD5SUMS holds: OpenSSL "
        "refuses MD5"))
        << verify.err;
    // hash needs no list on the disc, so here the refusal comes from the chosen algorithm alone,
    // and the message names no list.
    const CliRun hash = run({ "--drive", "X", "hash", "--algorithm", "blake2b" });
    EXPECT_EQ(hash.status, 2) << hash.out << hash.err;
    EXPECT_EQ(hash.out, "");
    EXPECT_TRUE(contains(hash.err, "Cannot compute BLAKE2b checksums: OpenSSL refuses BLAKE2b")) << hash.err;
}

TEST_F(CliContentTest, HashWithBlake2bMakesWhatB2sumAccepts)
{
    discTree(disc);
    const fs::path list = m_base / "B2SUMS";
    const CliRun run = cli(mapped({ "--drive", "X", "hash", "--algorithm", "blake2b", "--output", list.string() }));
    ASSERT_EQ(run.status, 0) << run.err;
    // Checking with b2sum and not with verify matters: an error made alike in writing and in
    // reading the list would cancel out in verify.
    EXPECT_EQ(sh("cd '" + disc.string() + "' && b2sum -c --strict --quiet '" + list.string() + "'"), 0);
}

// A disc of hostile links: nothing off the drive is read, so no digest of a file outside appears
// in hash's list, the list passes sha256sum -c --strict (and verify --strict) without waiting on
// the FIFO, and verify fails a listed link that leaves the drive without reading it.
class CliHostileLinks : public CliContentTest {
protected:
    // The disc ends up with seven entries that can be hashed, the six files and alias.txt, and
    // five that must be left out: notes.txt, climbs.txt, passwd, debian and fifo. The tests below
    // count on both numbers.
    void SetUp() override
    {
        discTree(disc);
        file(m_base / "secret.txt", "a secret beside the disc");
        fs::create_symlink(m_base / "secret.txt", disc / "notes.txt");
        // A relative target is resolved from the link's own folder: the first ".." leads from Sub
        // to the disc, the second from the disc to m_base, where the secret lies.
        fs::create_symlink("../../secret.txt", disc / "Sub" / "climbs.txt");
        fs::create_symlink("/etc/passwd", disc / "passwd");
        // This link points to the folder that holds it, so a walk that followed it would meet the
        // same tree again at every level.
        fs::create_symlink(".", disc / "debian");
        fs::create_symlink("a.txt", disc / "alias.txt");
        // Opening a FIFO for reading blocks until somebody opens it for writing, which nobody does
        // here, so a program that opens it hangs.
        ASSERT_EQ(::mkfifo((disc / "Sub" / "fifo").c_str(), 0644), 0);
        ASSERT_EQ(sh("sha256sum '" + (m_base / "secret.txt").string() + "' /etc/passwd > '"
                      + (m_base / "outside.sums").string() + "'"),
            0);
        // Each line is a digest and a name: the extraction takes the digest, and getline swallows
        // the rest so that the next round starts on a new line. After the last line the extraction
        // fails and ends the loop.
        for (std::istringstream in(m_tree.read((m_base / "outside.sums").string())); in;) {
            std::string digest, rest;
            if (in >> digest && std::getline(in, rest))
                m_outsideDigests.push_back(digest);
        }
        // Without two digests the search for them in the list would pass having checked nothing. A
        // fatal failure in SetUp keeps the test body from running.
        ASSERT_EQ(m_outsideDigests.size(), 2u);
    }

    std::vector<std::string> m_outsideDigests;
};

TEST_F(CliHostileLinks, HashListsOnlyFilesOnTheDrive)
{
    const fs::path list = m_base / "made.sha256";
    const CliRun run = cli(mapped({ "--drive", "X", "hash", "--output", list.string() }));
    // Entries that are left out are reported but are no damage, so the status stays 0.
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string text = m_tree.read(list.string());
    for (const std::string& digest : m_outsideDigests)
        EXPECT_FALSE(contains(text, digest)) << "a digest of a file outside the disc:\n" << text;
    EXPECT_TRUE(contains(text, "  alias.txt\n")) << "a link on the disc is read as its target:\n" << text;
    for (const char* leftOut : { "notes.txt", "climbs.txt", "passwd", "debian", "fifo" })
        EXPECT_FALSE(contains(text, leftOut)) << text;
    EXPECT_TRUE(contains(run.out, "Checksum list of 7 files (SHA256) written.\n")) << run.out;
    // Messages go to standard error.
    EXPECT_TRUE(contains(run.err, "5 entries are not in the checksum list, as they are no regular files:\n"))
        << run.err;
    EXPECT_TRUE(contains(run.err, "X:\\notes.txt (link leaves the drive)\n")) << run.err;
    EXPECT_TRUE(contains(run.err, "X:\\Sub\\fifo (FIFO, device or socket, not opened)\n")) << run.err;
    // The timeout turns a hang on the FIFO into a failure, as timeout exits with 124 when the time
    // is up.
    EXPECT_EQ(sh("cd '" + disc.string() + "' && timeout 60 sha256sum -c --strict --quiet '" + list.string() + "'"), 0);
    // The list was made outside the disc and is copied into its root, because verify without
    // --manifest looks for it there.
    fs::copy_file(list, disc / "SHA256SUMS");
    const CliRun verify = cli(mapped({ "--drive", "X", "verify", "--strict" }));
    // The five entries left out are not in the list, yet --strict does not count them as extra
    // files.
    EXPECT_EQ(verify.status, 0) << verify.out << verify.err;
}

TEST_F(CliHostileLinks, VerifyFailsAListedLinkThatLeavesTheDrive)
{
    // Made by a tool that follows every link: it names the secret with its true digest.
    makeList("sha256sum a.txt notes.txt", "SHA256SUMS");
    // As the listed digest is right, a verify that followed the link would pass. The failure
    // therefore has to come from refusing to read it, and it is counted under "can't be read", not
    // as a mismatch.
    const CliRun run = cli(mapped({ "--drive", "X", "verify" }));
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_EQ(failLines(run.out), "FAIL X:\\notes.txt\n");
    EXPECT_TRUE(contains(run.err, "X:\\notes.txt is listed but was not read: link leaves the drive.\n")) << run.err;
    EXPECT_TRUE(contains(run.out, "Checksum list X:\\SHA256SUMS: 0 files don't match, 1 can't be read, 0 are missing!"))
        << run.out;
}

TEST_F(CliHostileLinks, FullScanPassesAndSaysWhatItDidNotRead)
{
    const CliRun run = cli(mapped({ "--drive", "X", "full" }));
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(failLines(run.out), "");
    // The three are notes.txt, climbs.txt and passwd; debian and alias.txt point to places on the
    // drive and are not counted.
    EXPECT_TRUE(contains(run.err, "3 links leave the drive and were not followed:\n")) << run.err;
    EXPECT_TRUE(contains(run.err, "X:\\Sub\\fifo is a FIFO, device or socket: it was not opened.\n")) << run.err;
}

// CliEndToEndTest.cpp defines a UsageCase of its own in the same named namespace; the unnamed
// namespace keeps the two types apart.
struct UsageCase {
    std::string name;
    Args args;
    std::string error;
};

void PrintTo(const UsageCase& c, std::ostream* os)
{
    *os << c.name;
}

class CliContentUsage : public CliContentTest, public ::testing::WithParamInterface<UsageCase> { };

TEST_P(CliContentUsage, IsRefusedBeforeAnythingIsScanned)
{
    const CliRun run = cli(mapped(GetParam().args));
    EXPECT_EQ(run.status, 2);
    // A scan would print its report here, so empty output shows that the refusal came first.
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(contains(run.err, GetParam().error)) << run.err;
}

// The closing lambda makes each row's name part of the test's name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Options, CliContentUsage,
    ::testing::Values(UsageCase { "UnknownAlgorithm", { "--drive", "X", "hash", "--algorithm", "crc32" },
                          "--algorithm needs sha256, sha512, sha1, md5 or blake2b, not 'crc32'" },
        UsageCase { "StrictForHash", { "--drive", "X", "hash", "--strict" }, "--strict is only for verify" },
        UsageCase { "OutputForVerify", { "--drive", "X", "verify", "--output", "x" }, "--output is only for hash" },
        UsageCase { "ManifestForFull", { "--drive", "X", "full", "--manifest", "x" }, "--manifest is only for verify" },
        UsageCase { "CompareContentWithoutReference", { "--drive", "X", "compare-content" },
            "compare-content needs --reference P" }),
    [](const auto& item) { return item.param.name; });

} // namespace
} // namespace orbitest::test
