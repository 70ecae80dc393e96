// The rescue over faultfs mounts, real kernel errors: bad ranges and a slow range in one file,
// the copies and maps checked byte for byte and by GNU ddrescue's own ddrescuelog; a second
// copy of the disc without the damage; a stop and a rerun; ddrescue going on from a map.
#include "FaultFsMount.h"
#include "LoopMount.h"
#include "commands/rescue/RescueCommand.h"
#include "platform/LinuxFileSystem.h"
#include "platform/MonotonicClock.h"
#include "platform/sectors/DirectSectorReader.h"
#include "platform/sectors/RescueTargetFolder.h"
#include "support/ChildProcess.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <optional>

#include <filesystem>
#include <sstream>

namespace orbitest::test {
namespace {

constexpr std::int64_t KiB = 1024;
constexpr std::int64_t VideoSize = 3 * 1024 * KiB + 300;

// The bad ranges of the plan, and the sectors they spoil.
const std::vector<ByteRange> BadBytes { { 512 * KiB, 64 * KiB }, { 1024 * KiB + 6 * KiB, 2 * KiB },
    { 2048 * KiB, 10000 } };
const std::vector<ByteRange> BadSectors { { 512 * KiB, 64 * KiB }, { 1024 * KiB + 6 * KiB, 2 * KiB },
    { 2048 * KiB, 10 * KiB } };

const char DamagePlan[] = R"(read-fail /video.bin offset=524288 length=65536
read-fail /video.bin offset=1054720 length=2048
read-fail /video.bin offset=2097152 length=10000
delay /video.bin ms=300 offset=2621440 length=262144
)";

std::string zeroed(std::string content, const std::vector<ByteRange>& ranges)
{
    for (const ByteRange& range : ranges)
        std::fill_n(content.begin() + range.pos, range.size, '\0');
    return content;
}

// Stops the rescue once a file's copy has grown by stopAfter reads.
class StopAfter final : public RescueObserver {
public:
    explicit StopAfter(int reads)
        : m_reads(reads)
    {
    }
    bool stopRequested() override { return m_reads >= 0 && m_seen >= m_reads; }
    void fileStarted(const std::string&, std::int64_t) override { }
    void fileProgressed(std::int64_t) override { ++m_seen; }
    void fileFinished(const FileRescueResult&) override { }

private:
    int m_reads;
    int m_seen = 0;
};

class RescueOverFaultFs : public ::testing::Test {
protected:
    RescueOverFaultFs()
    {
        source.file("video.bin", static_cast<std::size_t>(VideoSize), 21);
        source.file("docs/plain.txt", 70000, 22);
    }

    // Rescues the drive mounted at root into the folder.
    RescueRun rescue(const std::string& root, const std::string& folder, int stopAfter = -1)
    {
        DriveTable drives;
        drives.map('X', root);
        auto opening = RescueTargetFolder::open(folder, root);
        EXPECT_NE(opening.folder, nullptr) << opening.error;
        if (!opening.folder)
            return {};
        LinuxFileSystem listing(drives);
        DriveSectorOpener opener(drives);
        MonotonicClock clock;
        StopAfter observer(stopAfter);
        RescueRequest request { "X:\\", {} };
        request.options.passes.slowReadNs = 100'000'000;
        return RescueCommand::run(request, RescueServices { listing, opener, *opening.folder, clock, observer });
    }

    static std::optional<FileRescueResult> resultOf(const RescueRun& run, const std::string& entry)
    {
        for (const FileRescueResult& result : run.files) {
            if (result.entry == entry)
                return result;
        }
        return std::nullopt;
    }

    TempTree source;
    TempTree out;
};

// ddrescuelog's view of a map: its bad and its rescued sectors, by number.
struct LogView {
    std::vector<std::int64_t> bad;
    std::vector<std::int64_t> rescued;
};

std::vector<std::int64_t> listedSectors(const std::string& map, const char* types)
{
    const ProcessResult listed = runProcess({ "ddrescuelog", "-b", "2048", std::string("-l") + types, map });
    EXPECT_EQ(listed.exitCode, 0) << listed.describe() << ": " << listed.err;
    std::vector<std::int64_t> sectors;
    std::istringstream lines(listed.out);
    for (std::int64_t sector = 0; lines >> sector;)
        sectors.push_back(sector);
    return sectors;
}

LogView askDdrescuelog(const std::string& map)
{

    return LogView { listedSectors(map, "-"), listedSectors(map, "+") };
}

std::vector<std::int64_t> sectorNumbers(const std::vector<ByteRange>& ranges)
{
    std::vector<std::int64_t> numbers;
    for (const ByteRange& range : ranges) {
        for (std::int64_t pos = range.pos; pos < range.pos + range.size; pos += 2048)
            numbers.push_back(pos / 2048);
    }
    return numbers;
}

bool haveDdrescuelog()
{
    return runProcess({ "sh", "-c", "command -v ddrescuelog" }).exitCode == 0;
}

TEST_F(RescueOverFaultFs, SavesEveryReadableSectorAndMapsTheBadOnes)
{
    FaultFsMount mount(source.path(), DamagePlan);
    FAULTFS_REQUIRE_LIVE(mount);

    const RescueRun run = rescue(mount.path(), out.path("copy"));

    ASSERT_EQ(run.end, RescueEnd::Completed) << run.error;
    const std::optional<FileRescueResult> video = resultOf(run, "X:\\video.bin");
    const std::optional<FileRescueResult> plain = resultOf(run, "X:\\docs\\plain.txt");
    ASSERT_TRUE(video);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->state, FileRescueState::Whole);
    EXPECT_TRUE(out.read("copy/docs/plain.txt") == source.read("docs/plain.txt"));
    EXPECT_EQ(video->state, FileRescueState::Partial);
    EXPECT_EQ(video->why, "");
    EXPECT_EQ(video->map, out.path("copy/video.bin.ddrescue-map"));
    EXPECT_EQ(video->badRanges, BadSectors);
    EXPECT_TRUE(out.read("copy/video.bin") == zeroed(source.read("video.bin"), BadSectors));
    EXPECT_EQ(rescueVerdict(run), ExitStatus::Failed);

    if (!haveDdrescuelog())
        GTEST_SKIP() << "ddrescuelog (Debian package gddrescue) is not installed: the map is not checked by it";
    const LogView view = askDdrescuelog(out.path("copy/video.bin.ddrescue-map"));
    EXPECT_EQ(view.bad, sectorNumbers(BadSectors));
    EXPECT_EQ(static_cast<std::int64_t>(view.bad.size() + view.rescued.size()), (VideoSize + 2047) / 2048);
}

TEST_F(RescueOverFaultFs, SecondCopyWithoutTheDamageCompletesTheCopy)
{
    {
        FaultFsMount damaged(source.path(), DamagePlan);
        FAULTFS_REQUIRE_LIVE(damaged);
        ASSERT_EQ(rescue(damaged.path(), out.path("copy")).partial, 1);
    }
    FaultFsMount healthy(source.path(), "");
    FAULTFS_REQUIRE_LIVE(healthy);

    const RescueRun run = rescue(healthy.path(), out.path("copy"));

    EXPECT_EQ(rescueVerdict(run), ExitStatus::Passed);
    EXPECT_TRUE(out.read("copy/video.bin") == source.read("video.bin"));
    EXPECT_TRUE(resultOf(run, "X:\\docs\\plain.txt")->earlier);
    // The map of bad sectors no copy has any more goes with the copy made whole.
    EXPECT_FALSE(std::filesystem::exists(out.path("copy/video.bin.ddrescue-map")));
    EXPECT_TRUE(resultOf(run, "X:\\video.bin")->map.empty());
}

TEST_F(RescueOverFaultFs, StopThenRerunGivesTheSameCopyAsOneRun)
{
    FaultFsMount mount(source.path(), DamagePlan);
    FAULTFS_REQUIRE_LIVE(mount);

    const RescueRun stopped = rescue(mount.path(), out.path("copy"), 30);
    ASSERT_EQ(stopped.end, RescueEnd::Stopped);
    const RescueRun rerun = rescue(mount.path(), out.path("copy"));
    const RescueRun once = rescue(mount.path(), out.path("once"));

    EXPECT_EQ(rerun.end, RescueEnd::Completed);
    EXPECT_TRUE(out.read("copy/video.bin") == out.read("once/video.bin"));
    EXPECT_TRUE(out.read("copy/docs/plain.txt") == out.read("once/docs/plain.txt"));
    EXPECT_EQ(resultOf(rerun, "X:\\video.bin")->badRanges, resultOf(once, "X:\\video.bin")->badRanges);
}

// GNU ddrescue goes on from a map the rescue left, from an undamaged copy of the file.
TEST_F(RescueOverFaultFs, DdrescueGoesOnFromTheMap)
{
    if (runProcess({ "sh", "-c", "command -v ddrescue" }).exitCode != 0)
        GTEST_SKIP() << "ddrescue (Debian package gddrescue) is not installed";
    {
        FaultFsMount mount(source.path(), DamagePlan);
        FAULTFS_REQUIRE_LIVE(mount);
        ASSERT_EQ(rescue(mount.path(), out.path("copy")).partial, 1);
    }

    // Bad sectors are only read again in ddrescue's retry passes.
    const ProcessResult ran = runProcess({ "ddrescue", "-b", "2048", "-r", "1", source.path("video.bin"),
        out.path("copy/video.bin"), out.path("copy/video.bin.ddrescue-map") });

    ASSERT_EQ(ran.exitCode, 0) << ran.describe() << ran.err << ran.out;
    EXPECT_TRUE(out.read("copy/video.bin") == source.read("video.bin"));
}

// The 1024-byte blocks of the file at path inside an ext4 image, in file order (debugfs).
std::vector<std::int64_t> blocksOf(const std::string& image, const std::string& path)
{
    const ProcessResult listed = runProcess({ "debugfs", "-R", "blocks " + path, image });
    EXPECT_EQ(listed.exitCode, 0) << listed.describe() << listed.err;
    std::vector<std::int64_t> blocks;
    std::istringstream words(listed.out);
    for (std::int64_t block = 0; words >> block;)
        blocks.push_back(block);
    return blocks;
}

// A kernel file system damaged in its block device: an ext4 image served through faultfs with a
// bad range inside one file's blocks, on a loop device, mounted read-only. That file is rescued
// with exactly the bad range lost, though the kernel's read-ahead fails far more around it; the
// others whole, byte for byte.
TEST_F(RescueOverFaultFs, Ext4OnADamagedBlockDeviceLosesOnlyTheBadSectors)
{
    if (const auto why = LoopMount::whyUnavailable())
        GTEST_SKIP() << *why;
    TempTree tree;
    tree.file("files/first.bin", 300 * 1024, 31)
        .file("files/hit.bin", 600 * 1024, 32)
        .file("files/last.bin", 200 * 1024, 33);
    TempTree images;
    const std::string image = images.path("disc.img");
    const ProcessResult made = runProcess(
        { "mkfs.ext4", "-q", "-F", "-b", "1024", "-O", "^has_journal", "-d", tree.path("files"), image, "16M" });
    ASSERT_EQ(made.exitCode, 0) << made.describe() << made.err << "(.ci/setup.sh installs e2fsprogs)";
    const std::vector<std::int64_t> blocks = blocksOf(image, "/hit.bin");
    ASSERT_EQ(blocks.size(), 600u);
    // File bytes [200 KiB, 204 KiB): four blocks, contiguous on the image.
    ASSERT_EQ(blocks[203], blocks[200] + 3);
    const std::string plan = "read-fail /disc.img offset=" + std::to_string(blocks[200] * 1024) + " length=4096\n";
    FaultFsMount served(images.path(), plan);
    FAULTFS_REQUIRE_LIVE(served);
    LoopMount disc(served.path("/disc.img"), "ext4");
    LOOP_MOUNT_REQUIRE_LIVE(disc);

    const RescueRun run = rescue(disc.path(), out.path("copy"));

    ASSERT_EQ(run.end, RescueEnd::Completed) << run.error;
    const std::optional<FileRescueResult> hit = resultOf(run, "X:\\hit.bin");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->badRanges, (std::vector<ByteRange> { { 200 * KiB, 4 * KiB } }));
    EXPECT_TRUE(out.read("copy/hit.bin") == zeroed(tree.read("files/hit.bin"), { { 200 * KiB, 4 * KiB } }));
    EXPECT_EQ(resultOf(run, "X:\\first.bin")->state, FileRescueState::Whole);
    EXPECT_EQ(resultOf(run, "X:\\last.bin")->state, FileRescueState::Whole);
    EXPECT_TRUE(out.read("copy/first.bin") == tree.read("files/first.bin"));
    EXPECT_TRUE(out.read("copy/last.bin") == tree.read("files/last.bin"));
}

} // namespace
} // namespace orbitest::test
