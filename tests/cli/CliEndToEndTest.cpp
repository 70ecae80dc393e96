// orbitest-cli end to end: the built program on real temporary trees, mapped to drive letters
// with --map.

#include "CliTestSupport.h"

#include "support/DeepTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orbitest::test {
namespace {

TEST_F(CliTest, ACleanFullScanPrintsEveryEntryCountersAndSummary)
{
    sameTrees();
    const CliRun run = cli(mapped({ "--drive", "x", "full" }));
    EXPECT_EQ(run.status, 0) << run.err;
    // Recorded in the catalogue, which is on by default: its line is all standard error says.
    EXPECT_EQ(run.err, "First scan of this disc in the catalogue (disc 1).\n");
    // Directories in walk order, then the files; the order of files within a directory is the
    // file system's, so only the directory lines are compared in place.
    EXPECT_EQ(run.out.rfind("PASS X:\\Data\\\nPASS X:\\Data\\Sub\\\n", 0), 0u) << run.out;
    EXPECT_TRUE(contains(run.out, "PASS X:\\Data\\a.txt\n"));
    EXPECT_TRUE(contains(run.out, "PASS X:\\Data\\Sub\\b.txt\n"));
    EXPECT_FALSE(contains(run.out, "FAIL"));
    EXPECT_TRUE(contains(run.out,
        "Passed: Directory: 3/3\nPassed: Files: 2/2\nFailed: Directory: 0/3\nFailed: Files: 0/2\n"
        "On drive X: scaned 7 Bytes and it has no errors on directory or file structure.\n"));
}

// A drive mapped to a folder that is not there is not a damaged disc: it is said to be not ready,
// with where it points, nothing is scanned and the exit status is 2.
TEST_F(CliTest, ADriveWhoseFolderIsNotThereIsNotReady)
{
    const fs::path gone = m_base / "unmounted";
    fs::create_directories(m_config.keyDirectory());
    std::ofstream(m_config.keyDirectory() / "drives") << "W=" << gone.string() << "\n";
    const CliRun run = cli({ "--drive", "W", "--json", "full" });
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(contains(run.err, "Drive W: is not ready: " + gone.string() + " is not there (I/O error 3)"))
        << run.err;
}

TEST_F(CliTest, FailuresGiveExitOneAndFailLines)
{
    file(disc / "good", "ok");
    fs::create_symlink("nowhere", disc / "dangling");
    ::mkfifo((disc / "fifo").c_str(), 0600);
    file(disc / "empty", "");
    const CliRun run = cli(mapped({ "--drive", "X", "--mark-zero", "size" }));
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(contains(run.out, "PASS X:\\good\n"));
    EXPECT_TRUE(contains(run.out, "FAIL X:\\dangling\n"));
    // A FIFO is never opened (a device might act on an open) and is no empty file: --mark-zero
    // leaves it passing, with a note.
    EXPECT_TRUE(contains(run.out, "PASS X:\\fifo\n"));
    EXPECT_TRUE(contains(run.err, "X:\\fifo is a FIFO, device or socket: it was not opened.\n")) << run.err;
    EXPECT_TRUE(contains(run.out, "FAIL X:\\empty\n"));
    EXPECT_TRUE(contains(run.out, "Passed: Files: 2/4\n"));
    EXPECT_TRUE(
        contains(run.out, "On X: drive scaned 2 Bytes.\nYou have 0. directory and 2. file(s) that are damaged !\n"));
}

TEST_F(CliTest, ACompareAcrossDrivesMatchesAndReportsWhatIsMissing)
{
    sameTrees();
    CliRun run = cli(mapped({ "--drive", "X", "--reference", "Y:\\Data", "compare" }));
    EXPECT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_TRUE(contains(run.out, "FAIL .-=== No matching directory or files ===-.\n"));
    EXPECT_TRUE(contains(run.out, "Compared drive Y: don't have any files or directory that don't match!\n"));

    file(reference / "Data" / "Sub" / "new.txt");
    // The reference as a native path: written on the drive whose root is its longest prefix.
    run = cli(mapped({ "--drive", "X", "--reference", (reference / "Data").string() + "/", "compare-size" }));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.out, "FAIL .-=== No matching directory or files ===-.\nFAIL Y:\\Data\\Sub\\new.txt\n"));
    EXPECT_TRUE(contains(run.out, "Compared drive Y: have 1 files or directory that don't match!\n"));
}

// A native reference is read where it really is: its links are resolved first, then it is
// written on the drive whose root holds the real place, also when that root was given through
// a link.
TEST_F(CliTest, ANativeReferenceThroughALinkIsOnTheDriveThatHoldsItsRealPlace)
{
    sameTrees();
    file(reference / "Data" / "Sub" / "new.txt");
    fs::create_directory_symlink(reference / "Data", m_base / "link-to-data");
    fs::create_directory_symlink(reference, m_base / "link-to-reference");
    for (const Args& args :
        { mapped({ "--drive", "X", "--reference", (m_base / "link-to-data").string(), "compare-size" }),
            Args { "--map", "X=" + disc.string(), "--map", "Y=" + (m_base / "link-to-reference").string(), "--drive",
                "X", "--reference", (m_base / "link-to-data" / "Sub" / "..").string(), "compare-size" } }) {
        const CliRun run = cli(args);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(contains(run.out, "FAIL .-=== No matching directory or files ===-.\nFAIL Y:\\Data\\Sub\\new.txt\n"))
            << run.out;
        EXPECT_TRUE(contains(run.out, "Compared drive Y: have 1 files or directory that don't match!\n"));
    }
    const CliRun help = cli({ "--help" });
    EXPECT_TRUE(contains(help.out, "links resolved")) << help.out;
}

TEST_F(CliTest, DotsInAReferenceStayOnItsDrive)
{
    sameTrees();
    const CliRun run = cli(mapped({ "--drive", "X", "--reference", "Y:\\Data\\Sub\\..\\.\\", "compare" }));
    EXPECT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_TRUE(contains(run.out, "Compared drive Y: don't have any files or directory that don't match!\n"));
}

TEST_F(CliTest, AReferenceThatCannotBeListedIsNeverAPass)
{
    sameTrees();
    ::chmod((reference / "Data" / "Sub").c_str(), 0);
    const CliRun run = cli(mapped({ "--drive", "X", "--reference", "Y:\\Data", "--json", "compare-size" }), true);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.err, "Something is wrong with Y:\\Data\\ ...\nTerminating current process ."));
    const std::vector<std::string> messages = parseJson(run.out)["messages"].strings();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const std::string& message) {
        return message.starts_with("Something is wrong with Y:\\Data\\ ...\r\nTerminating");
    })) << run.out;
    EXPECT_TRUE(contains(run.out, "compare was not completed!"));
}

TEST_F(CliTest, JsonKeepsTheBytesAndReplacesInvalidUtf8)
{
    file(disc / "caf\xC3\xA9");
    file(disc / "latin\xE9");
    file(disc / "line\nbreak");
    const CliRun run = cli(mapped({ "--drive", "X", "--json", "full" }));
    EXPECT_EQ(run.status, 0) << run.err;
    const JsonValue report = parseJson(run.out);
    EXPECT_EQ(report["command"].text(), "full");
    EXPECT_EQ(report["drive"].text(), "X");
    EXPECT_EQ(report["scanRoot"].text(), "X:\\");
    std::vector<std::string> passed = report["passed"].strings();
    std::sort(passed.begin(), passed.end());
    EXPECT_EQ(passed, (std::vector<std::string> { "X:\\caf\xC3\xA9", "X:\\latin\xEF\xBF\xBD", "X:\\line\nbreak" }));
    // The names' bytes stand in the text as they are; only what is not UTF-8 is replaced.
    EXPECT_TRUE(contains(run.out, "\"X:\\\\caf\xC3\xA9\""));
    EXPECT_TRUE(contains(run.out, "\"X:\\\\latin\xEF\xBF\xBD\""));
    EXPECT_TRUE(contains(run.out, "\"X:\\\\line\\nbreak\""));
    EXPECT_TRUE(report["failed"].strings().empty());
    EXPECT_EQ(report["counters"],
        parseJson(R"({"passedDirectories":"Directory: 1/1","passedFiles":"Files: 3/3",)"
                  R"("failedDirectories":"Directory: 0/1","failedFiles":"Files: 0/3"})"));
    EXPECT_EQ(report["totalBytes"].integer(), 12);
    EXPECT_EQ(
        report["summary"].text(), "On drive X: scaned 12 Bytes and it has no errors on directory or file structure.");
    EXPECT_TRUE(report["messages"].strings().empty());
    EXPECT_FALSE(report["stopped"].boolean());
    EXPECT_TRUE(report["unfinished"].isNull());
    EXPECT_TRUE(report["date"].isString());

    // In text, the line break in a name can never start a line of its own.
    const CliRun text = cli(mapped({ "--drive", "X", "full" }));
    EXPECT_TRUE(contains(text.out,
        "PASS X:\\line\xEF\xBF\xBD"
        "break\n"));
}

// Text output is for people and terminals: no name, label or path reaches them with a control
// character (C0, DEL or C1) or a byte that is not UTF-8; each shows as U+FFFD.
TEST_F(CliTest, TextOutputShowsNoControlCharacters)
{
    const std::string fffd = "\xEF\xBF\xBD";
    // A failing name that would clear its line and print a pass in its place, and one with CSI.
    fs::create_symlink("nowhere", disc / "bad\x1b[2K\rPASS X:good");
    fs::create_symlink("nowhere",
        disc
            / ("c1\xC2\x9B"
               "2K"));
    file(disc / "tab\tname");
    file(disc / "tab?name");
    const CliRun run = cli(mapped({ "--drive", "X", "size" }));
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(contains(run.out, "FAIL X:\\bad" + fffd + "[2K" + fffd + "PASS X:good\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "FAIL X:\\c1" + fffd + "2K\n")) << run.out;
    EXPECT_TRUE(contains(run.out, "PASS X:\\tab" + fffd + "name\n"));
    EXPECT_TRUE(contains(run.out, "PASS X:\\tab?name\n"));

    // The drive table: a mapped folder, and a drives file whose bad line is quoted in a warning.
    const fs::path odd = m_base / "odd\x1b[31m\xC2\x9B";
    fs::create_directories(odd);
    fs::create_directories(m_config.keyDirectory());
    std::ofstream(m_config.keyDirectory() / "drives") << "\x1b]0;title\x07\n";
    const CliRun drives = cli({ "--map", "Z=" + odd.string(), "--drives" });
    EXPECT_EQ(drives.status, 0) << drives.err;
    EXPECT_TRUE(contains(drives.out, "Z:  mapped     " + m_base.string() + "/odd" + fffd + "[31m" + fffd + "\n"))
        << drives.out;
    EXPECT_TRUE(contains(drives.err, fffd + "]0;title" + fffd)) << drives.err;
    for (const std::string* text : { &run.out, &run.err, &drives.out, &drives.err }) {
        EXPECT_EQ(text->find('\x1b'), std::string::npos);
        EXPECT_EQ(text->find('\r'), std::string::npos);
        EXPECT_EQ(text->find("\xC2\x9B"), std::string::npos);
    }
}

TEST_F(CliTest, ReportFileHoldsWhatStandardOutputWouldAndReplacesTheOldOneWhole)
{
    sameTrees();
    const fs::path target = m_base / "report.txt";
    file(target, std::string(100000, 'x'));
    const CliRun printed = cli(mapped({ "--drive", "X", "full" }));
    const CliRun saved = cli(mapped({ "--drive", "X", "--report", target.string(), "full" }));
    EXPECT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(saved.out, "");
    EXPECT_EQ(m_tree.read(target.string()), printed.out);

    const CliRun json = cli(mapped({ "--drive", "X", "--json", "--report=" + target.string(), "full" }));
    EXPECT_EQ(json.status, 0) << json.err;
    const std::string written = m_tree.read(target.string());
    EXPECT_EQ(parseJson(written)["command"].text(), "full") << written;
    EXPECT_EQ(written.back(), '\n');
    // Nothing of the temporary file is left beside the report.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_base), fs::directory_iterator()), 3) << "disc, reference, report";
}

struct ReportTargetCase {
    std::string name;
    std::string target; // below the test's folder; @full is /dev/full
    std::string reason;
    friend void PrintTo(const ReportTargetCase& c, std::ostream* out) { *out << c.name; }
};

class CliReportTarget : public CliTest, public ::testing::WithParamInterface<ReportTargetCase> { };

// A report that cannot be written is exit 4 with the reason, found before the disc is read
// where it can be.
TEST_P(CliReportTarget, IsRefusedWithExitFour)
{
    const ReportTargetCase& c = GetParam();
    file(disc / "f");
    fs::create_directories(m_base / "folder");
    const std::string target = c.target == "@full" ? "/dev/full" : (m_base / c.target).string();
    const CliRun run = cli(mapped({ "--drive", "X", "--report", target, "full" }));
    EXPECT_EQ(run.status, 4) << run.err;
    EXPECT_EQ(run.out, "");
    // The name as the terminal gets it: a byte that is not UTF-8 shows as U+FFFD.
    std::string shown = target;
    if (const auto at = shown.find('\xFF'); at != std::string::npos)
        shown.replace(at, 1, "\xEF\xBF\xBD");
    EXPECT_TRUE(contains(run.err, "cannot write the report to " + shown + ": " + c.reason)) << run.err;
    EXPECT_FALSE(contains(run.err, "QIODevice")) << run.err; // the reason, and nothing else
    EXPECT_FALSE(fs::exists(m_base / "missing"));
}

INSTANTIATE_TEST_SUITE_P(Cases, CliReportTarget,
    ::testing::Values(ReportTargetCase { "MissingFolder", "missing/report.txt", "No such file" },
        ReportTargetCase { "AFolder", "folder", "Is a directory" },
        ReportTargetCase { "NameNotUtf8", "report\xFF.txt", "the name is not valid UTF-8" },
        ReportTargetCase { "FullDevice", "@full", "No space left" }),
    [](const auto& item) { return item.param.name; });

struct UnwritableOutputCase {
    std::string name;
    bool drives; // --drives instead of a scan
    Output output;
    std::string reason;
    friend void PrintTo(const UnwritableOutputCase& c, std::ostream* out) { *out << c.name; }
};

class CliUnwritableOutput : public CliTest, public ::testing::WithParamInterface<UnwritableOutputCase> { };

// Standard output that cannot take the report (a full disk, a pipe nobody reads, a closed
// descriptor) is exit 4 with the reason, never a silent pass.
TEST_P(CliUnwritableOutput, IsExitFourWithAMessage)
{
    const UnwritableOutputCase& c = GetParam();
    file(disc / "f");
    const Args args = c.drives ? mapped({ "--drives" }) : mapped({ "--drive", "X", "full" });
    const CliRun run = cliWithOutput(args, c.output);
    EXPECT_EQ(run.status, 4) << run.err;
    EXPECT_TRUE(contains(run.err, "orbitest-cli: cannot write to standard output: " + c.reason)) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, CliUnwritableOutput,
    ::testing::Values(UnwritableOutputCase { "FullDevice", false, Output::FullDevice, "No space left on device" },
        UnwritableOutputCase { "ClosedPipe", false, Output::ClosedPipe, "Broken pipe" },
        UnwritableOutputCase { "Closed", false, Output::Closed, "Bad file descriptor" },
        UnwritableOutputCase { "DrivesToAFullDevice", true, Output::FullDevice, "No space left" }),
    [](const auto& item) { return item.param.name; });

// A device named as the report is written to, never replaced by a file.
TEST_F(CliTest, ReportToADeviceWritesToIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a device node needs root";
    file(disc / "f");
    const fs::path device = m_base / "null";
    ASSERT_EQ(::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
    const CliRun run = cli(mapped({ "--drive", "X", "--report", device.string(), "full" }));
    EXPECT_EQ(run.status, 0) << run.err;
    struct stat st { };
    ASSERT_EQ(::lstat(device.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A tree nested deeper than PATH_MAX is checked to its bottom: no level is left out unseen.
TEST_F(CliTest, ATreeDeeperThanPathMaxIsCheckedToTheBottom)
{
    const DeepTreeShape shape;
    const std::vector<std::string> levels = makeDeepTree(disc.string(), shape);
    ASSERT_EQ(levels.size(), static_cast<std::size_t>(shape.levels));
    const CliRun run = cli(mapped({ "--drive", "X", "full" }));
    removeBelow(disc.string());

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(contains(run.out, "FAIL"));
    EXPECT_TRUE(contains(run.out, "PASS " + levels.back() + "\n"));
    EXPECT_TRUE(contains(run.out, "PASS " + levels.back() + "f.txt\n"));
    EXPECT_TRUE(contains(run.out, "Passed: Directory: 61/61\nPassed: Files: 60/60\n"));
}

// A reference deeper than PATH_MAX is a directory like any other, in both of its forms, and a
// compare against it goes to the bottom.
TEST_F(CliTest, AReferenceDeeperThanPathMaxIsCompared)
{
    const DeepTreeShape shape;
    const std::vector<std::string> discLevels = makeDeepTree(disc.string(), shape);
    const std::vector<std::string> referenceLevels = makeDeepTree(reference.string(), shape);
    ASSERT_EQ(referenceLevels.size(), static_cast<std::size_t>(shape.levels));
    ASSERT_EQ(discLevels, referenceLevels);
    std::string windows = referenceLevels.back();
    windows[0] = 'Y';
    std::string native = reference.string();
    for (int level = 0; level < shape.levels; ++level) {
        native += '/';
        native += deepLevelName(level, shape);
    }
    ASSERT_GE(native.size(), 4096u);
    const CliRun fromWindows = cli(mapped({ "--drive", "X", "--reference", windows, "compare" }));
    const CliRun fromNative = cli(mapped({ "--drive", "X", "--reference", native, "compare" }));
    removeBelow(disc.string());
    removeBelow(reference.string());

    for (const CliRun* run : { &fromWindows, &fromNative }) {
        EXPECT_EQ(run->status, 0) << run->err << run->out;
        EXPECT_FALSE(contains(run->err, "is not a directory"));
        EXPECT_TRUE(contains(run->out, "PASS " + discLevels.back() + "f.txt\n"));
        EXPECT_TRUE(contains(run->out, "FAIL .-=== No matching directory or files ===-.\n"));
        EXPECT_TRUE(contains(run->out, "Compared drive Y: don't have any files or directory that don't match!\n"));
    }
}

struct UsageCase {
    std::string name;
    Args args;
    std::string message;
    friend void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.name; }
};

class CliUsage : public CliTest, public ::testing::WithParamInterface<UsageCase> { };

TEST_P(CliUsage, IsRefusedBeforeAnythingIsScanned)
{
    file(disc / "f");
    file(m_base / "plain-file");
    Args args = GetParam().args;
    for (auto& a : args) {
        if (a == "@base")
            a = m_base.string();
        if (a == "@file")
            a = (m_base / "plain-file").string();
        if (a == "@missing")
            a = (m_base / "missing").string();
    }
    const CliRun run = cli(mapped(args));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(contains(run.err, GetParam().message)) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, CliUsage,
    ::testing::Values(UsageCase { "NoDrive", { "full" }, "no drive to scan" },
        UsageCase { "UnknownLetter", { "--drive", "Q", "full" }, "unknown drive Q:" },
        UsageCase { "BadTurns", { "--drive", "X", "--turns", "x", "dirs" }, "--turns needs a whole number" },
        UsageCase { "BadOption", { "--drive", "X", "--fast", "dirs" }, "unknown option '--fast'" },
        UsageCase { "NoCommand", { "--drive", "X" }, "no command given" },
        UsageCase { "CompareWithoutReference", { "--drive", "X", "compare" }, "compare needs --reference" },
        UsageCase { "ReferenceIsAFile", { "--drive", "X", "--reference", "@file", "compare" }, "is not a directory" },
        UsageCase {
            "ReferenceMissing", { "--drive", "X", "--reference", "Y:\\nothing", "compare" }, "is not a directory" },
        UsageCase {
            "ReferenceUnknownDrive", { "--drive", "X", "--reference", "Q:\\Data", "compare" }, "unknown drive Q:" },
        UsageCase { "ReferenceRelative", { "--drive", "X", "--reference", "Data", "compare" }, "Windows form" },
        // The drive's own folders only: ".." never leads out of the drive's root.
        UsageCase {
            "ReferenceClimbsOutOfItsDrive", { "--drive", "X", "--reference", "Y:\\..", "compare" }, "leaves drive Y:" },
        UsageCase { "ReferenceClimbsOutFromBelow",
            { "--drive", "X", "--reference", "y:\\Data\\..\\..\\reference", "compare" }, "leaves drive Y:" },
        UsageCase { "ReferenceClimbsOutWithSlashes", { "--drive", "X", "--reference", "Y:\\Data/../..", "compare" },
            "leaves drive Y:" },
        UsageCase { "ReferenceForAScan", { "--drive", "X", "--reference", "Y:\\", "full" }, "only for compare" },
        UsageCase { "MapToMissing", { "--map", "Z=@missing", "--drive", "Z", "dirs" }, "not a directory" },
        UsageCase { "MapToFile", { "--map", "Z=@file", "--drive", "Z", "dirs" }, "not a directory" }),
    [](const auto& item) { return item.param.name; });

TEST_F(CliTest, DrivesListsTheMappingsAndHelpExplains)
{
    const CliRun drives = cli(mapped({ "--drives" }));
    EXPECT_EQ(drives.status, 0);
    EXPECT_TRUE(contains(drives.out, "X:  mapped     " + disc.string() + "\n"));
    EXPECT_TRUE(contains(drives.out, "Y:  mapped     " + reference.string() + "\n"));
    const CliRun help = cli({ "--help" });
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(contains(help.out, "Usage: orbitest-cli [options] COMMAND"));
}

// Settings the user can read but not change are the settings: here the stored mark fails an
// empty file, as it would for their owner.
TEST_F(CliTest, ASettingsStoreThatCanOnlyBeReadIsUsed)
{
    file(disc / "empty", "");
    m_config.storeSettings(3, 2, "X", 1);
    const fs::path key = m_config.keyDirectory();
    ::chmod(m_config.settingsFile().c_str(), 0444);
    ::chmod(key.c_str(), 0555);
    const CliRun run = cli(mapped({ "size" }), true);
    ::chmod(key.c_str(), 0755);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(contains(run.out, "FAIL X:\\empty\n")) << run.out;
}

TEST_F(CliTest, TheDirectoryScanOfAnUnreadableDirectoryFailsIt)
{
    fs::create_directories(disc / "locked");
    ::chmod((disc / "locked").c_str(), 0);
    const CliRun run = cli(mapped({ "--drive", "X", "dirs" }), true);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.out, "FAIL X:\\locked\\\n"));
    EXPECT_TRUE(contains(run.out, "On X: drive you have 1. directory that are damaged !\n"));
}

// SIGTERM acts as a confirmed STOP: the read of the file in hand ends at its next block, that file
// is named as not finished, the report is printed and says that the scan was stopped, exit 3.
TEST_F(CliTest, SigtermStopsTheScanAndStillReports)
{
    // Sparse files, so reading them costs time but no disk.
    for (int i = 0; i < 60; ++i)
        m_tree.sparseFile("disc/big" + std::to_string(i), 16 << 20);
    const auto child = start(mapped({ "--drive", "X", "--json", "full" }));
    // The file pass has begun once one of the files is open; the signal comes during it.
    const std::string bigFiles = (disc / "big").string();
    ASSERT_TRUE(waitUntilOpen(
        child->pid(), [&](const std::string& path) { return path.starts_with(bigFiles); }, std::chrono::seconds(60)))
        << "orbitest-cli never opened a file";
    child->signal(SIGTERM);
    const CliRun run = finish(*child);
    EXPECT_EQ(run.status, 3) << run.err;
    const JsonValue report = parseJson(run.out);
    EXPECT_TRUE(report["stopped"].boolean()) << run.out;
    EXPECT_TRUE(report["unfinished"].text().starts_with("X:\\big")) << run.out;
    EXPECT_TRUE(report["summary"].text().starts_with("On drive X: scaned ")) << run.out;
    EXPECT_TRUE(report["summary"].text().ends_with(
        " was not finished: the stop came during its read.\r\nThe scan was stopped: not every entry was checked!"))
        << run.out;
    // Stopped early: not every file got into a list.
    EXPECT_FALSE(contains(run.out, "Files: 60/60"));
}

} // namespace
} // namespace orbitest::test

namespace orbitest::test {
namespace {

class CliStoredSettings : public CliTest {
protected:
    void store(const std::string& json) { m_config.writeSettings(json); }
};

TEST_F(CliStoredSettings, TheStoredDriveAndMarkAreUsedAndOptionsWin)
{
    file(disc / "empty", "");
    store(R"({"min": 3, "wait": 2, "drive": "x", "mark": 1})");
    CliRun run = cli(mapped({ "size" }));
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(contains(run.out, "FAIL x:\\empty")) << run.out;

    run = cli(mapped({ "--no-mark-zero", "size" }));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(contains(run.out, "PASS x:\\empty")) << run.out;
}

TEST_F(CliStoredSettings, AStoreThatFailsToLoadIsASettingsError)
{
    file(disc / "f");
    store(R"({"min": 3, "wait": 2, "drive": "X"})");
    const CliRun run = cli(mapped({ "--drive", "X", "size" }));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(contains(run.err, "Failed to get data for 'mark'")) << run.err;
}

} // namespace
} // namespace orbitest::test
