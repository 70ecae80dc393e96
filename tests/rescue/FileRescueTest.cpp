// Reruns into the same target: stop and go on, a second copy of the disc, the record's guard
// over files no rescue wrote, damaged maps and records, and a target that fills up.
#include "RescueFixture.h"
#include "support/TempTree.h"

#include <ostream>

namespace orbitest::test {
namespace {

const std::vector<ByteRange> Damage { { 20 * KiB, 6 * KiB }, { 300 * KiB, 200 * KiB }, { 900 * KiB, 2 * KiB } };
constexpr std::int64_t DamagedSize = 1024 * KiB + 300;

// Every byte the map calls Read holds the source's byte in the copy.
void expectMapTrue(const RescueMap& map, const std::string& copy, const std::string& source)
{
    ASSERT_EQ(copy.size(), source.size());
    for (const MapBlock& block : map.blocksWith(SectorStatus::Read)) {
        const auto pos = static_cast<std::size_t>(block.pos);
        const auto size = static_cast<std::size_t>(block.size);
        EXPECT_EQ(copy.compare(pos, size, source, pos, size), 0) << "block at " << block.pos;
    }
}

struct StopCase {
    const char* name;
    int progressBeforeStop;

    friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
};

class StopAndGoOn : public RescueFixture, public ::testing::WithParamInterface<StopCase> { };

// A stop leaves a true map; the rerun gives the same copy and the same map as one run.
TEST_P(StopAndGoOn, GivesTheSameCopyAsOneRun)
{
    const std::string content = patternBytes(DamagedSize, 11);
    file("X:\\F.BIN", content).bad = Damage;
    observer.stopAfterProgress = GetParam().progressBeforeStop;

    RescueRun run = rescue();

    EXPECT_EQ(run.end, RescueEnd::Stopped);
    ASSERT_EQ(run.files.size(), 1u);
    EXPECT_EQ(run.files[0].why, "stopped");
    expectMapTrue(mapOf("F.BIN", DamagedSize), target.data("F.BIN"), content);

    observer.stopAfterProgress = -1;
    run = rescue();
    EXPECT_EQ(run.end, RescueEnd::Completed);

    MemoryTarget once;
    FakeClock clock2;
    MemoryDisc disc2(clock2);
    disc2.add("X:\\F.BIN", content).bad = Damage;
    QuietRescueObserver quiet;
    const RescueRun single = RescueCommand::run(request, RescueServices { listing, disc2, once, clock2, quiet });
    EXPECT_EQ(target.data("F.BIN"), once.data("F.BIN"));
    EXPECT_EQ(rangesWith(mapOf("F.BIN", DamagedSize), SectorStatus::Bad), single.files[0].badRanges);
    EXPECT_EQ(run.files[0].badRanges, single.files[0].badRanges);
}

INSTANTIATE_TEST_SUITE_P(FileRescue, StopAndGoOn,
    ::testing::Values(StopCase { "AfterTheFirstRead", 1 }, StopCase { "InTheFirstPass", 3 },
        StopCase { "InTheSecondPass", 14 }, StopCase { "WhileTrimming", 25 }, StopCase { "WhileScraping", 60 }),
    [](const auto& item) { return std::string(item.param.name); });

// A second copy of the disc without the damage completes the file: whole, synced before the record
// says so, its old map removed, and only the bytes missing read again.
TEST_F(RescueFixture, SecondCopyWithoutTheDamageCompletesTheFile)
{
    const std::string content = patternBytes(DamagedSize, 12);
    DiscFile& source = file("X:\\F.BIN", content);
    source.bad = Damage;
    RescueRun run = rescue();
    ASSERT_EQ(run.files[0].state, FileRescueState::Partial);

    source.bad.clear();
    source.reads.clear();
    run = rescue();

    ASSERT_EQ(run.files.size(), 1u);
    EXPECT_EQ(run.files[0].state, FileRescueState::Whole);
    EXPECT_EQ(target.data("F.BIN"), content);
    EXPECT_EQ(run.files[0].map, "");
    EXPECT_FALSE(target.has("F.BIN.ddrescue-map"));
    EXPECT_EQ(target.syncs, 1);
    std::int64_t reread = 0;
    for (const DiscFile::Read& read : source.reads)
        reread += read.length;
    EXPECT_EQ(reread, 6 * KiB + 200 * KiB + 2 * KiB);
    const auto record = RescueRecord::parse(target.data(RescueRecordName));
    ASSERT_TRUE(record.ok) << record.error;
    ASSERT_NE(record.record.file("F.BIN"), nullptr);
    EXPECT_TRUE(record.record.file("F.BIN")->whole);
    EXPECT_FALSE(record.record.isMap("F.BIN.ddrescue-map"));
    EXPECT_EQ(rescueVerdict(run), ExitStatus::Passed);
}

// Whoever watches the copied bytes (a bag's manifest) sees each copy begin and every byte put into
// it at its place: laid out by position, they are the copy.
TEST_F(RescueFixture, EveryCopiedByteIsShownToItsWatcher)
{
    struct Watcher final : CopiedBytes {
        void copyStarted(const std::string& entry, const std::string& relative, std::int64_t size) override
        {
            started.push_back(entry + " -> " + relative);
            copy.assign(static_cast<std::size_t>(size), '\0');
        }
        void written(std::int64_t pos, const char* data, std::size_t length) override
        {
            std::copy_n(data, length, copy.begin() + pos);
        }
        std::vector<std::string> started;
        std::string copy;
    } watcher;
    const std::string content = patternBytes(DamagedSize, 20);
    file("X:\\F.BIN", content).bad = Damage;
    request.options.copied = &watcher;

    (void)rescue();

    EXPECT_EQ(watcher.started, std::vector<std::string> { "X:\\F.BIN -> F.BIN" });
    EXPECT_TRUE(watcher.copy == target.data("F.BIN"));
}

TEST_F(RescueFixture, WholeCopyOfAnEarlierRescueIsNotReadAgain)
{
    const std::string content = patternBytes(100 * KiB, 13);
    DiscFile& source = file("X:\\F.BIN", content);
    ASSERT_EQ(rescue().files[0].state, FileRescueState::Whole);
    source.reads.clear();

    const RescueRun run = rescue();

    EXPECT_TRUE(source.reads.empty());
    EXPECT_EQ(run.files[0].state, FileRescueState::Whole);
    EXPECT_TRUE(run.files[0].earlier);
    EXPECT_EQ(target.opens["F.BIN"], 1);
}

struct GuardCase {
    const char* name;
    std::function<void(MemoryTarget&)> arrange;
    const char* why;

    friend void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }
};

class TargetGuard : public RescueFixture, public ::testing::WithParamInterface<GuardCase> { };

// What the target holds and no rescue wrote, or a copy that no longer fits its map, is refused by
// the target, named, left as it was, and not counted as lost by the disc.
TEST_P(TargetGuard, RefusesAndLeavesTheTargetAsItWas)
{
    file("X:\\F.BIN", patternBytes(10 * KiB, 14)).bad = { { 2 * KiB, 2 * KiB } };
    GetParam().arrange(target);
    const auto before = target.nodes;

    const RescueRun run = rescue();

    ASSERT_EQ(run.files.size(), 1u);
    EXPECT_EQ(run.files[0].state, FileRescueState::Refused);
    EXPECT_NE(run.files[0].why.find(GetParam().why), std::string::npos) << run.files[0].why;
    EXPECT_EQ(run.files[0].lost, 0);
    EXPECT_EQ(run.files[0].notWritten, 10 * KiB);
    EXPECT_TRUE(run.files[0].badRanges.empty());
    EXPECT_EQ(run.bytesLost, 0);
    EXPECT_EQ(target.nodes.at("F.BIN").data, before.at("F.BIN").data);
    EXPECT_EQ(target.nodes.count("F.BIN.ddrescue-map"), before.count("F.BIN.ddrescue-map"));
    EXPECT_EQ(rescueVerdict(run), ExitStatus::NotWritten);
}

std::string recordOf(const std::string& lines)
{
    return RescueRecord::heading() + lines;
}

INSTANTIATE_TEST_SUITE_P(FileRescue, TargetGuard,
    ::testing::Values(
        GuardCase { "FileNoRescueWrote", [](MemoryTarget& m) { m.nodes["F.BIN"].data = "mine"; }, "no rescue wrote" },
        GuardCase { "LinkInTheWay", [](MemoryTarget& m) { m.nodes["F.BIN"].link = true; }, "no rescue wrote" },
        GuardCase { "SizeDiffersFromTheRecord",
            [](MemoryTarget& m) {
                m.nodes["F.BIN"].data = std::string(10 * KiB, 'a');
                m.nodes[RescueRecordName].data = recordOf("partial 8192 F.BIN\n");
            },
            "its size on the drive (10240 bytes) differs from the size the rescue record gives its copy (8192 bytes)" },
        GuardCase { "CopyChangedSize",
            [](MemoryTarget& m) {
                m.nodes["F.BIN"].data = std::string(12 * KiB, 'a');
                m.nodes["F.BIN.ddrescue-map"].data = "0 + 1\n0 0x2800 +\n";
                m.nodes[RescueRecordName].data = recordOf("partial 10240 F.BIN\nmap F.BIN.ddrescue-map\n");
            },
            "its copy in the target (12288 bytes) differs from the size its map" },
        GuardCase { "WholeCopyChangedSize",
            [](MemoryTarget& m) {
                m.nodes["F.BIN"].data = std::string(12 * KiB, 'a');
                m.nodes[RescueRecordName].data = recordOf("whole 10240 F.BIN\n");
            },
            "its copy in the target (12288 bytes) differs from the size the rescue record gives it (10240 bytes)" },
        GuardCase { "MapDamaged",
            [](MemoryTarget& m) {
                m.nodes["F.BIN"].data = std::string(10 * KiB, 'a');
                m.nodes["F.BIN.ddrescue-map"].data = "0 + 1\n0 99999 +\n";
                m.nodes[RescueRecordName].data = recordOf("partial 10240 F.BIN\nmap F.BIN.ddrescue-map\n");
            },
            "cannot be used" },
        GuardCase { "MapOfAnotherSize",
            [](MemoryTarget& m) {
                m.nodes["F.BIN"].data = std::string(10 * KiB, 'a');
                m.nodes["F.BIN.ddrescue-map"].data = "0 + 1\n0 0x800 +\n";
                m.nodes[RescueRecordName].data = recordOf("partial 10240 F.BIN\nmap F.BIN.ddrescue-map\n");
            },
            "cannot be used" }),
    [](const auto& item) { return std::string(item.param.name); });

// A map the record does not know is never read, nor overwritten: the rescue still copies the
// file and says why it left no map.
TEST_F(RescueFixture, MapNameTakenByAnotherFileIsLeftAlone)
{
    file("X:\\F.BIN", patternBytes(10 * KiB, 15)).bad = { { 2 * KiB, 2 * KiB } };
    target.nodes["F.BIN.ddrescue-map"].data = "someone's notes";

    const RescueRun run = rescue();

    EXPECT_EQ(run.files[0].state, FileRescueState::Partial);
    EXPECT_NE(run.files[0].why.find("no map written"), std::string::npos) << run.files[0].why;
    EXPECT_EQ(target.data("F.BIN.ddrescue-map"), "someone's notes");
}

TEST_F(RescueFixture, DamagedRecordWritesNothing)
{
    file("X:\\F.BIN", patternBytes(10 * KiB, 16));
    target.nodes[RescueRecordName].data = "whole ten F.BIN\n";

    const RescueRun run = rescue();

    EXPECT_EQ(run.end, RescueEnd::TargetFailed);
    EXPECT_NE(run.error.find("is damaged"), std::string::npos) << run.error;
    EXPECT_EQ(target.nodes.size(), 1u);
    EXPECT_EQ(rescueVerdict(run), ExitStatus::NotWritten);
}

// The target fills up in the middle of a damaged file: the run ends with the error, the map
// claims nothing that was not written, and a rerun with room gives the same copy as one run.
TEST_F(RescueFixture, FullTargetEndsTheRunWithTrueMaps)
{
    const std::string content = patternBytes(DamagedSize, 17);
    file("X:\\A.BIN", content).bad = Damage;
    file("X:\\B.BIN", patternBytes(10 * KiB, 18));
    target.fileRoom = 500 * KiB;

    RescueRun run = rescue();

    EXPECT_EQ(run.end, RescueEnd::TargetFailed);
    EXPECT_NE(run.error.find("No space left"), std::string::npos) << run.error;
    ASSERT_EQ(run.files.size(), 1u);
    EXPECT_EQ(run.files[0].state, FileRescueState::Refused);
    EXPECT_GT(run.files[0].notWritten, 0);
    EXPECT_EQ(run.files[0].read + run.files[0].lost + run.files[0].notWritten, DamagedSize);
    EXPECT_FALSE(target.has("B.BIN"));
    EXPECT_EQ(rescueVerdict(run), ExitStatus::NotWritten);
    const RescueMap map = mapOf("A.BIN", DamagedSize);
    EXPECT_LE(map.bytesWith(SectorStatus::Read), 500 * KiB);
    expectMapTrue(map, target.data("A.BIN"), content);

    target.fileRoom = -1;
    run = rescue();
    EXPECT_EQ(run.end, RescueEnd::Completed);
    EXPECT_EQ(target.data("A.BIN"), zeroed(content, Damage));
    EXPECT_EQ(target.data("B.BIN"), patternBytes(10 * KiB, 18));
}

TEST_F(RescueFixture, FullTargetBeforeAnythingIsWrittenNamesTheError)
{
    file("X:\\A.BIN", patternBytes(10 * KiB, 19));
    target.room = 0;

    const RescueRun run = rescue();

    EXPECT_EQ(run.end, RescueEnd::TargetFailed);
    EXPECT_FALSE(target.has("A.BIN"));
    EXPECT_EQ(rescueVerdict(run), ExitStatus::NotWritten);
    EXPECT_NE(rescueSummary(run, 'X', "/target").find("Rescue stopped: No space left on device"), std::string::npos);
}

} // namespace
} // namespace orbitest::test
