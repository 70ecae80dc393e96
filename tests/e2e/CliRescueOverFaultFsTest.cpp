// orbitest-cli rescue over faultfs: the command through the command table end to end. A small
// disc with one damaged file (two bad ranges) is rescued into a folder; the copy holds the disc's
// bytes outside the bad ranges and zeros inside, the map lies beside it, the lists, the JSON
// rescue object and the exit status say what was saved. Exit 2 for a folder on the drive, 4 for
// a target that fills up, and a rerun over an undamaged copy of the disc completes the file.
#include "FaultFsMount.h"
#include "ReportJson.h"
#include "support/ChildProcess.h"
#include "support/Cli.h"
#include "support/TempConfig.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/file.h>
#include <sys/mount.h>
#include <unistd.h>

namespace orbitest::test {
namespace {

using Entries = std::vector<std::string>;

constexpr std::size_t VideoSize = 1 << 20;
// Two bad ranges of the damaged file, on 2048-byte sectors.
const char* const BadPlan = "read-fail /video/clip.mpg offset=262144 length=8192\n"
                            "read-fail /video/clip.mpg offset=655360 length=2048\n";

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

class CliRescue : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_source.file("video/clip.mpg", VideoSize, 11).file("readme.txt", "hello").file("docs/a.txt", 3000, 12);
    }

    ProcessResult rescue(const std::string& drive, std::vector<std::string> extra)
    {
        std::vector<std::string> argv
            = cliCommand({ "--map", "X=" + drive, "--drive", "X", "--wait", "1", "--json", "rescue" });
        argv.insert(argv.end(), extra.begin(), extra.end());
        return runProcess(argv, std::chrono::seconds(120),
            { "XDG_CONFIG_HOME=" + m_config.root().string(), "HOME=" + m_config.root().string() });
    }

    // The rescued clip equals the source's outside the bad ranges and is zeros inside.
    void expectCopyOfTheDamagedClip(const std::string& copy)
    {
        std::string expected = readFile(m_source.path("video/clip.mpg"));
        std::fill_n(expected.begin() + 262144, 8192, '\0');
        std::fill_n(expected.begin() + 655360, 2048, '\0');
        EXPECT_TRUE(readFile(copy) == expected) << "the copy differs from the readable sectors";
    }

    TempTree m_source;
    TempTree m_target;
    TempConfig m_config;
};

TEST_F(CliRescue, CopiesEveryReadableSectorAndSaysWhatWasLost)
{
    FaultFsMount disc(m_source.root().string(), BadPlan);
    FAULTFS_REQUIRE_LIVE(disc);
    const std::string to = m_target.path("rescued");
    const ProcessResult result = rescue(disc.path(), { "--to", to });
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 1) << result.describe() << "\n" << result.err;
    const QJsonObject report = parseReport(result.out);
    EXPECT_EQ(text(report["command"]), "rescue");
    // Directories pass as they are listed, files as their copies are made.
    EXPECT_EQ(
        strings(report["passed"]), (Entries { R"(X:\readme.txt)", R"(X:\docs\)", R"(X:\docs\a.txt)", R"(X:\video\)" }));
    EXPECT_EQ(strings(report["failed"]), Entries { R"(X:\video\clip.mpg)" });
    EXPECT_EQ(text(report["counters"].toObject()["failedFiles"]), "Files: 1/3");
    const QJsonObject rescued = report["rescue"].toObject();
    EXPECT_EQ(integer(rescued["bytesLost"]), 10240);
    const QJsonArray files = rescued["files"].toArray();
    ASSERT_EQ(files.size(), 3);
    const QJsonObject clip = files.at(2).toObject();
    EXPECT_EQ(text(clip["entry"]), R"(X:\video\clip.mpg)");
    EXPECT_EQ(text(clip["state"]), "partial");
    EXPECT_EQ(integer(clip["lost"]), 10240);
    EXPECT_EQ(clip["badRanges"].toArray().size(), 2);
    EXPECT_EQ(text(clip["map"]), to + "/video/clip.mpg.ddrescue-map");
    EXPECT_EQ(text(report["failures"].toArray().at(0).toObject()["kind"]), "rescued-partly");

    expectCopyOfTheDamagedClip(to + "/video/clip.mpg");
    EXPECT_EQ(readFile(to + "/readme.txt"), "hello");
    EXPECT_EQ(readFile(to + "/docs/a.txt"), readFile(m_source.path("docs/a.txt")));
    EXPECT_TRUE(std::filesystem::exists(to + "/video/clip.mpg.ddrescue-map"));

    // Rerun from a copy of the disc without the damage: only what the map lacks is read.
    FaultFsMount secondCopy(m_source.root().string(), "");
    FAULTFS_REQUIRE_LIVE(secondCopy);
    const ProcessResult again = rescue(secondCopy.path(), { "--to", to });
    EXPECT_EQ(again.exitCode, 0) << again.describe() << "\n" << again.err;
    EXPECT_EQ(readFile(to + "/video/clip.mpg"), readFile(m_source.path("video/clip.mpg")));
    EXPECT_EQ(text(parseReport(again.out)["summary"]).rfind("On X: drive rescued ", 0), 0u);
}

// rescue --bag: the copies below data/, a bag bagit-python's validator accepts, of a damaged disc
// and after every rerun; the lost ranges named while a file is partial.
TEST_F(CliRescue, ABagOfADamagedDiscIsValidAndStaysValid)
{
    const std::string bagitPy = std::getenv("ORBITEST_BAGIT_PY") ? std::getenv("ORBITEST_BAGIT_PY") : ORBITEST_BAGIT_PY;
    if (!std::filesystem::exists(bagitPy))
        GTEST_SKIP() << "bagit-python's bagit.py is not at " << bagitPy << " (ORBITEST_BAGIT_PY names it)";
    const std::string to = m_target.path("bag");
    const auto valid = [&] {
        const ProcessResult check
            = runProcess({ "python3", bagitPy, "--quiet", "--validate", to }, std::chrono::seconds(60));
        return check.exitCode == 0 ? std::string() : check.err;
    };
    {
        FaultFsMount disc(m_source.root().string(), BadPlan);
        FAULTFS_REQUIRE_LIVE(disc);
        const ProcessResult first = rescue(disc.path(), { "--to", to, "--bag" });
        EXPECT_EQ(first.exitCode, 1) << first.describe() << "\n" << first.err;
        expectCopyOfTheDamagedClip(to + "/data/video/clip.mpg");
        EXPECT_EQ(valid(), "");
        EXPECT_EQ(readFile(to + "/rescue-lost-ranges.txt"), "data/video/clip.mpg 262144+8192 655360+2048\n");
        EXPECT_NE(readFile(to + "/bag-info.txt").find("a rescue of a damaged disc"), std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(to + "/rescue-maps/video/clip.mpg.ddrescue-map"));
        const ProcessResult again = rescue(disc.path(), { "--to", to, "--bag" });
        EXPECT_EQ(again.exitCode, 1) << again.err;
        EXPECT_EQ(valid(), "");
    }
    FaultFsMount secondCopy(m_source.root().string(), "");
    FAULTFS_REQUIRE_LIVE(secondCopy);
    const ProcessResult whole = rescue(secondCopy.path(), { "--to", to, "--bag" });
    EXPECT_EQ(whole.exitCode, 0) << whole.describe() << "\n" << whole.err;
    EXPECT_EQ(readFile(to + "/data/video/clip.mpg"), readFile(m_source.path("video/clip.mpg")));
    EXPECT_FALSE(std::filesystem::exists(to + "/rescue-lost-ranges.txt"));
    EXPECT_EQ(valid(), "");
}

TEST_F(CliRescue, OnlyDamagedCopiesTheDamagedFileAlone)
{
    FaultFsMount disc(m_source.root().string(), BadPlan);
    FAULTFS_REQUIRE_LIVE(disc);
    const std::string to = m_target.path("only");
    const ProcessResult result = rescue(disc.path(), { "--to", to, "--only-damaged", "--retries", "1" });
    EXPECT_EQ(result.exitCode, 1) << result.describe() << "\n" << result.err;
    expectCopyOfTheDamagedClip(to + "/video/clip.mpg");
    EXPECT_FALSE(std::filesystem::exists(to + "/readme.txt"));
    EXPECT_FALSE(std::filesystem::exists(to + "/docs"));
    const QJsonObject report = parseReport(result.out);
    EXPECT_EQ(report["rescue"].toObject()["files"].toArray().size(), 1);
    EXPECT_EQ(strings(report["failed"]), Entries { R"(X:\video\clip.mpg)" });
}

TEST_F(CliRescue, AHealthyDiscIsCopiedWholeWithExitZero)
{
    FaultFsMount disc(m_source.root().string(), "");
    FAULTFS_REQUIRE_LIVE(disc);
    const std::string to = m_target.path("whole");
    const ProcessResult result = rescue(disc.path(), { "--to", to, "--max-time", "60" });
    EXPECT_EQ(result.exitCode, 0) << result.describe() << "\n" << result.err;
    EXPECT_EQ(readFile(to + "/video/clip.mpg"), readFile(m_source.path("video/clip.mpg")));
    EXPECT_EQ(strings(parseReport(result.out)["failed"]), Entries {});
    EXPECT_FALSE(std::filesystem::exists(to + "/video/clip.mpg.ddrescue-map"));
}

// Nothing is ever written to the disc: a folder on the drive is refused before anything is read.
TEST_F(CliRescue, AFolderOnTheDriveIsRefusedWithExitTwo)
{
    FaultFsMount disc(m_source.root().string(), "");
    FAULTFS_REQUIRE_LIVE(disc);
    const ProcessResult result = rescue(disc.path(), { "--to", disc.path("/docs") });
    EXPECT_EQ(result.exitCode, 2) << result.describe();
    EXPECT_NE(result.err.find("lies on the drive being rescued"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
}

// A target that fills up ends the run with exit 4 and the report says so (root only: a small tmpfs).
TEST_F(CliRescue, AFullTargetEndsWithExitFour)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    if (::mount("orbitest-cli-rescue", m_target.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0)
        GTEST_SKIP() << "mount tmpfs: " << std::strerror(errno);
    FaultFsMount disc(m_source.root().string(), "");
    const bool live = disc.live();
    const ProcessResult result = live ? rescue(disc.path(), { "--to", m_target.path("full") }) : ProcessResult {};
    ::umount2(m_target.path().c_str(), MNT_DETACH);
    FAULTFS_REQUIRE_LIVE(disc);
    EXPECT_EQ(result.exitCode, 4) << result.describe() << "\n" << result.err;
    EXPECT_NE(text(parseReport(result.out)["summary"]).find("Rescue stopped: "), std::string::npos) << result.out;
}

// A stop signal during a slow read ends the rescue with exit 3 and a true map; a rerun into the
// same folder completes the copy.
TEST_F(CliRescue, AStopSignalLeavesAMapThatARerunCompletes)
{
    FaultFsMount disc(m_source.root().string(), "delay /video/clip.mpg ms=300 offset=524288\n");
    FAULTFS_REQUIRE_LIVE(disc);
    const std::string to = m_target.path("stopped");
    ChildProcess child(
        cliCommand({ "--map", "X=" + disc.path(), "--drive", "X", "--wait", "9", "--json", "rescue", "--to", to }),
        { "XDG_CONFIG_HOME=" + m_config.root().string(), "HOME=" + m_config.root().string() });
    ASSERT_TRUE(waitUntilReading(child.pid(), disc.path("/video/clip.mpg"), std::chrono::seconds(30)))
        << "orbitest-cli never read the clip";
    child.signal(SIGINT);
    const ProcessResult result = child.wait(std::chrono::seconds(60));
    ASSERT_FALSE(result.timedOut) << "orbitest-cli hung after the signal\n" << result.err;
    EXPECT_EQ(result.exitCode, 3) << result.describe() << "\n" << result.err;
    const QJsonObject report = parseReport(result.out);
    EXPECT_TRUE(boolean(report["stopped"]));
    EXPECT_NE(text(report["summary"]).find("Rescue was not completed!"), std::string::npos) << result.out;

    FaultFsMount fast(m_source.root().string(), "");
    FAULTFS_REQUIRE_LIVE(fast);
    const ProcessResult again = rescue(fast.path(), { "--to", to });
    EXPECT_EQ(again.exitCode, 0) << again.describe() << "\n" << again.err;
    EXPECT_EQ(readFile(to + "/video/clip.mpg"), readFile(m_source.path("video/clip.mpg")));
}

struct RefusingTarget {
    const char* name;
    const char* mountOptions; // of the tmpfs the folder lies on
    bool readOnly; // remounted read-only once the folder is made
};

class CliRescueRefusingTarget : public CliRescue, public ::testing::WithParamInterface<RefusingTarget> { };

// A target that cannot take the copies ends with exit 4, and the report calls it the target's: not
// one byte lost by the disc, every file it did not take "refused" and failed as "not-written",
// and no word of damage (root only: a tmpfs of its own).
TEST_P(CliRescueRefusingTarget, IsNoDamageOfTheDisc)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const std::string where = m_target.path("tmpfs");
    std::filesystem::create_directory(where);
    if (::mount("orbitest-cli-rescue", where.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, GetParam().mountOptions) != 0)
        GTEST_SKIP() << "mount tmpfs: " << std::strerror(errno);
    std::filesystem::create_directory(where + "/out");
    if (GetParam().readOnly) {
        EXPECT_EQ(::mount(nullptr, where.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
    }
    const ProcessResult result = rescue(m_source.path(), { "--to", where + "/out" });
    ::umount2(where.c_str(), MNT_DETACH);

    EXPECT_EQ(result.exitCode, 4) << result.describe() << "\n" << result.err;
    const QJsonObject report = parseReport(result.out);
    const QJsonObject rescued = report["rescue"].toObject();
    EXPECT_EQ(integer(rescued["bytesLost"]), 0);
    EXPECT_GT(integer(rescued["bytesNotWritten"]), 0);
    const QJsonArray files = rescued["files"].toArray();
    ASSERT_FALSE(files.isEmpty());
    for (const QJsonValue file : files) {
        EXPECT_NE(text(file.toObject()["state"]), "partial") << text(file.toObject()["entry"]);
        EXPECT_EQ(file.toObject()["badRanges"].toArray().size(), 0) << text(file.toObject()["entry"]);
    }
    for (const QJsonValue failure : report["failures"].toArray())
        EXPECT_EQ(text(failure.toObject()["kind"]), "not-written");
    for (const QJsonValue message : report["messages"].toArray())
        EXPECT_EQ(text(message).find("damaged"), std::string::npos) << text(message);
}

INSTANTIATE_TEST_SUITE_P(CliRescue, CliRescueRefusingTarget,
    ::testing::Values(RefusingTarget { "ReadOnly", "size=4m", true }, RefusingTarget { "Full", "size=256k", false }),
    [](const auto& item) { return std::string(item.param.name); });

// --to in Windows form lies on its drive, as --reference and --output do; one that climbs out of
// its drive is refused.
TEST_F(CliRescue, ToInWindowsFormLiesOnItsDrive)
{
    const ProcessResult result = rescue(m_source.path(), { "--map", "Y=" + m_target.path(), "--to", "Y:\\out" });
    EXPECT_EQ(result.exitCode, 0) << result.describe() << "\n" << result.err;
    EXPECT_EQ(readFile(m_target.path("out/readme.txt")), "hello");
    EXPECT_FALSE(std::filesystem::exists("Y:\\out"));

    const ProcessResult climbing
        = rescue(m_source.path(), { "--map", "Y=" + m_target.path(), "--to", "Y:\\..\\escape" });
    EXPECT_EQ(climbing.exitCode, 2) << climbing.describe();
    EXPECT_NE(climbing.err.find("leaves drive Y:"), std::string::npos) << climbing.err;
}

// One rescue a folder at a time: while another holds the folder, a rescue into it says so at once,
// exits 2 and writes nothing there.
TEST_F(CliRescue, ASecondRescueIntoTheFolderIsRefusedAtOnce)
{
    const std::string to = m_target.path("busy");
    std::filesystem::create_directory(to);
    const int held = ::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    const ProcessResult result = rescue(m_source.path(), { "--to", to });
    ::close(held);

    EXPECT_EQ(result.exitCode, 2) << result.describe() << "\n" << result.err;
    EXPECT_NE(result.err.find("Another rescue is writing into the target folder"), std::string::npos) << result.err;
    EXPECT_TRUE(std::filesystem::is_empty(to));
}

TEST_F(CliRescue, RescueOptionsBelongToTheRescue)
{
    for (const std::vector<std::string>& args : { std::vector<std::string> { "full", "--to", "/tmp" },
             { "full", "--only-damaged" }, { "hash", "--retries", "2" }, { "dirs", "--max-time", "5" } }) {
        std::vector<std::string> argv = cliCommand({ "--map", "X=" + m_source.path(), "--drive", "X" });
        argv.insert(argv.end(), args.begin(), args.end());
        const ProcessResult result = runProcess(argv, std::chrono::seconds(30),
            { "XDG_CONFIG_HOME=" + m_config.root().string(), "HOME=" + m_config.root().string() });
        EXPECT_EQ(result.exitCode, 2) << args[1];
        EXPECT_NE(result.err.find(" is only for rescue"), std::string::npos) << result.err;
    }
    const ProcessResult noFolder = rescue(m_source.path(), {});
    EXPECT_EQ(noFolder.exitCode, 2);
    EXPECT_NE(noFolder.err.find("rescue needs --to DIR"), std::string::npos) << noFolder.err;
}

} // namespace
} // namespace orbitest::test
