// A checking station end to end: orbitest-cli station over two drives, mapped to folders in which
// a test mounts discs (ext4 images on loop devices, faultfs for a damaged and a slow disc) and
// from which the station ejects them. Mounting stands in for putting a disc in, the unmount for
// taking it out: the kernel announces both, as it does a disc in an optical drive.

#include "FaultFsMount.h"
#include "LoopMount.h"

#include "support/ChildProcess.h"
#include "support/Cli.h"
#include "support/TempConfig.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

namespace orbitest::test {
namespace {

using namespace std::chrono_literals;

bool isMountPoint(const std::string& path)
{
    return FaultFsMount::isMounted(path);
}

class StationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const auto why = LoopMount::whyUnavailable())
            GTEST_SKIP() << *why;
        if (const auto why = FaultFsMount::whyUnavailable())
            GTEST_SKIP() << *why;
        m_tree.dir("E").dir("F").dir("data");
        m_out = m_tree.path("station.out");
    }

    void TearDown() override
    {
        m_station.reset();
        for (const char* slot : { "E", "F" })
            while (isMountPoint(m_tree.path(slot)))
                ::umount2(m_tree.path(slot).c_str(), MNT_DETACH);
    }

    // An ext4 image of a tree of its own, mounted at a place of its own (not yet in a drive).
    LoopMount& disc(int number)
    {
        const std::string source = m_tree.path("src" + std::to_string(number));
        m_tree.file("src" + std::to_string(number) + "/disc.txt", "disc " + std::to_string(number));
        m_tree.file("src" + std::to_string(number) + "/more/payload.bin", 20000, static_cast<unsigned>(number));
        const std::string image = m_tree.path("disc" + std::to_string(number) + ".img");
        const ProcessResult made
            = runProcess({ "mkfs.ext4", "-q", "-F", "-b", "1024", "-O", "^has_journal", "-d", source, image, "4M" });
        EXPECT_EQ(made.exitCode, 0) << made.err;
        m_discs.push_back(std::make_unique<LoopMount>(image, "ext4"));
        EXPECT_TRUE(m_discs.back()->live()) << m_discs.back()->message();
        return *m_discs.back();
    }

    void startStation(const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> args { "--map", "E=" + m_tree.path("E"), "--map", "F=" + m_tree.path("F"), "station",
            "--drive", "E", "--drive", "F", "--eject", "--label-from", "counter:Box/" };
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("full");
        const int out = ::open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(out, 0);
        m_station = std::make_unique<ChildProcess>(cliCommand(args),
            ChildSetup { .environment
                = { "XDG_CONFIG_HOME=" + m_config.root().string(), "XDG_DATA_HOME=" + m_tree.path("data") },
                .descriptors = { { 1, out } },
                .closed = {} });
        ::close(out);
        ASSERT_TRUE(waitFor("Station: watching 2 drives", 1, 20s)) << output();
    }

    std::string output() const
    {
        std::ifstream in(m_out);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }

    static std::size_t count(const std::string& text, const std::string& part)
    {
        std::size_t n = 0;
        for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size())
            ++n;
        return n;
    }

    // Waits until the station has said part at least times times.
    bool waitFor(const std::string& part, std::size_t times, std::chrono::milliseconds timeout) const
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            if (count(output(), part) >= times)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // Puts the file system at source into the drive slot: a bind mount of it at the slot.
    void insert(const std::string& slot, const std::string& source)
    {
        ASSERT_EQ(::mount(source.c_str(), m_tree.path(slot).c_str(), nullptr, MS_BIND, nullptr), 0)
            << std::strerror(errno);
    }

    // The first slot the station has emptied (ejected), waited for.
    std::string freeSlot() const
    {
        const auto end = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < end) {
            for (const char* slot : { "E", "F" })
                if (!isMountPoint(m_tree.path(slot)))
                    return slot;
            std::this_thread::sleep_for(50ms);
        }
        return {};
    }

    TempTree m_tree;
    TempConfig m_config;
    std::string m_out;
    std::vector<std::unique_ptr<LoopMount>> m_discs;
    std::unique_ptr<ChildProcess> m_station;
};

TEST_F(StationTest, TenDiscsInARowOverTwoDrives)
{
    // Every disc is made (and mounted where the drives cannot see it) before the station starts,
    // so that it shares their mounts.
    for (int number = 1; number <= 8; ++number)
        disc(number);
    m_tree.file("damaged/a.txt", "fine").file("damaged/bad.bin", 100000, 7);
    FaultFsMount damaged(m_tree.path("damaged"), "read-fail /bad.bin offset=4096\n");
    m_tree.file("slow/a.txt", "fine").file("slow/slow.bin", 8 << 20, 9);
    FaultFsMount slow(m_tree.path("slow"), "delay /slow.bin ms=300\n");
    ASSERT_TRUE(damaged.live() && slow.live()) << damaged.message() << slow.message();
    const std::string metrics = m_tree.path("orbitest.prom");
    startStation({ "--metrics", metrics });

    std::vector<std::string> sources;
    for (const auto& mounted : m_discs)
        sources.push_back(mounted->path());
    sources.insert(sources.begin() + 3, damaged.path());
    sources.insert(sources.begin() + 6, slow.path());
    int number = 0;
    for (const std::string& source : sources) {
        ++number;
        const std::string slot = freeSlot();
        ASSERT_FALSE(slot.empty()) << output();
        insert(slot, source);
        ASSERT_TRUE(waitFor(": disc " + std::to_string(number) + " (Box/" + std::to_string(number) + ") is in", 1, 90s))
            << output();
        if (source == slow.path()) {
            // A second run on the busy drive is refused at once.
            const ProcessResult second
                = runProcess(cliCommand({ "--map", slot + "=" + m_tree.path(slot), "--drive", slot, "full" }), 30s,
                    { "XDG_CONFIG_HOME=" + m_config.root().string() });
            EXPECT_EQ(second.exitCode, 2) << second.err;
            EXPECT_NE(second.err.find("is busy: another run is reading it."), std::string::npos) << second.err;
            // Taken out half-way; the next disc goes in once the station has said so.
            ASSERT_EQ(::umount2(m_tree.path(slot).c_str(), MNT_DETACH), 0);
            ASSERT_TRUE(waitFor(
                ": disc " + std::to_string(number) + " (Box/" + std::to_string(number) + "): taken out", 1, 90s))
                << output();
        }
    }
    ASSERT_TRUE(waitFor(" (exit ", 10, 120s)) << output();
    const std::string said = output();
    EXPECT_EQ(count(said, ": passed (exit 0); ejected"), 8u) << said;
    EXPECT_EQ(count(said, "disc 4 (Box/4): failed (exit 1); ejected"), 1u) << said;
    EXPECT_EQ(count(said, "disc 7 (Box/7): taken out"), 1u) << said;

    m_station->signal(SIGTERM);
    const ProcessResult ended = m_station->wait(60s);
    EXPECT_EQ(ended.exitCode, 0) << ended.err;
    EXPECT_NE(output().find("Station: stopped."), std::string::npos);

    // The metrics file holds the last run of each drive, written after every disc.
    std::ifstream prom(metrics);
    const std::string series { std::istreambuf_iterator<char>(prom), std::istreambuf_iterator<char>() };
    EXPECT_NE(series.find("drive=\"E\""), std::string::npos) << series;
    EXPECT_NE(series.find("drive=\"F\""), std::string::npos) << series;

    // Every disc is in the catalogue under its label, with its own verdict.
    const ProcessResult history = runProcess(cliCommand({ "history", "--json" }), 30s,
        { "XDG_CONFIG_HOME=" + m_config.root().string(), "XDG_DATA_HOME=" + m_tree.path("data") });
    ASSERT_EQ(history.exitCode, 0) << history.err;
    for (int disc = 1; disc <= 10; ++disc)
        EXPECT_EQ(count(history.out, "\"label\":\"Box/" + std::to_string(disc) + "\""), 1u) << disc << history.out;
    const std::size_t fourth = history.out.find("\"label\":\"Box/4\"");
    ASSERT_NE(fourth, std::string::npos);
    const std::size_t verdict = history.out.find("\"verdict\":", fourth);
    const std::string failed = "\"verdict\":\"failed\"";
    EXPECT_EQ(history.out.compare(verdict, failed.size(), failed), 0) << history.out.substr(fourth, 300);
}

TEST_F(StationTest, AStopSignalEndsTheDiscInHandAsNotFinished)
{
    m_tree.file("slow/slow.bin", 8 << 20, 3);
    FaultFsMount slow(m_tree.path("slow"), "delay /slow.bin ms=300\n");
    ASSERT_TRUE(slow.live()) << slow.message();
    startStation();
    insert("E", slow.path());
    ASSERT_TRUE(waitFor("E: disc 1 (Box/1) is in", 1, 30s)) << output();
    std::this_thread::sleep_for(500ms);
    m_station->signal(SIGTERM);
    const ProcessResult ended = m_station->wait(60s);
    EXPECT_EQ(ended.exitCode, 0) << ended.err;
    const std::string said = output();
    EXPECT_NE(said.find("E: disc 1 (Box/1): not finished (exit 3)"), std::string::npos) << said;
    EXPECT_NE(said.find("Station: stopped."), std::string::npos) << said;
    // Not ejected: the disc was not checked to its end.
    EXPECT_TRUE(isMountPoint(m_tree.path("E")));
}

} // namespace
} // namespace orbitest::test
