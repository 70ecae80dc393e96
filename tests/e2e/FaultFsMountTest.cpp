// The mount helper of the end-to-end tests: whatever way a test ends, no mount, no faultfs
// process and no temporary folder is left behind, and a faultfs that cannot serve its plan
// fails the test instead of skipping it.
#include "FaultFsMount.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace orbitest::test {
namespace {

// The lifecycle test mounts a small source tree inside a try block and leaves that block in one of
// four ways, so the mount's destructor has finished before the checks start. The mount point and
// process id are copied out first, because the checks need them once the object is gone. A second
// test hands faultfs a plan it refuses and reads the outcome from the mount's state, its message
// and the removed temporary folder.
enum class Ending { Normally, WithAFileOpen, WithADelayedReadInFlight, ByAnException };

struct EndingCase {
    const char* label;
    Ending ending;
};
void PrintTo(const EndingCase& c, std::ostream* os)
{
    *os << c.label;
}

class MountLifecycle : public ::testing::TestWithParam<EndingCase> { };

TEST_P(MountLifecycle, LeavesNothingBehind)
{
    TempTree source;
    source.file("plain.txt", "plain").file("slow.bin", 4096, 1);
    std::string mountPoint;
    pid_t daemon = -1;
    int openFd = -1;
    // Declared outside the try block so that it outlives the mount: destroying a thread that is
    // still joinable would end the whole test process.
    std::thread reader;
    try {
        FaultFsMount mount(source.root().string(), "delay /slow.bin ms=60000\n");
        FAULTFS_REQUIRE_LIVE(mount);
        mountPoint = mount.path();
        daemon = mount.pid();
        ASSERT_TRUE(FaultFsMount::isMounted(mountPoint));
        switch (GetParam().ending) {
        case Ending::Normally:
            break;
        case Ending::WithAFileOpen:
            openFd = open(mount.path("/plain.txt").c_str(), O_RDONLY);
            ASSERT_GE(openFd, 0);
            break;
        case Ending::WithADelayedReadInFlight:
            // Takes the path by value, since the mount object is destroyed while this thread may
            // still be running.
            reader = std::thread([path = mount.path("/slow.bin")] {
                const int fd = open(path.c_str(), O_RDONLY);
                char buffer[2048];
                if (fd >= 0) {
                    // Whether it gets its bytes or an error, it must come back.
                    (void)!read(fd, buffer, sizeof buffer);
                    close(fd);
                }
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            break;
        case Ending::ByAnException:
            throw std::runtime_error("a test threw");
        }
    } catch (const std::runtime_error&) {
        // Fails the three endings that should not throw, should a runtime_error reach here.
        EXPECT_EQ(GetParam().ending, Ending::ByAnException);
    }
    // Joined only after the mount is gone; inside the block the join could sit out the 60000 ms
    // delay.
    if (reader.joinable())
        reader.join();
    // Kept open until now, so the unmount had to cope with an open file.
    if (openFd >= 0)
        close(openFd);

    ASSERT_FALSE(mountPoint.empty());
    EXPECT_FALSE(FaultFsMount::isMounted(mountPoint));
    EXPECT_FALSE(std::filesystem::exists(mountPoint));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(mountPoint).parent_path()));
    errno = 0;
    // Signal 0 only probes for the process. A zombie would still be found, so ESRCH also shows
    // that it was reaped.
    EXPECT_EQ(kill(daemon, 0), -1) << "faultfs " << daemon << " still runs";
    EXPECT_EQ(errno, ESRCH);
}

INSTANTIATE_TEST_SUITE_P(Faultfs, MountLifecycle,
    ::testing::Values(EndingCase { "Normally", Ending::Normally },
        EndingCase { "WithAFileOpen", Ending::WithAFileOpen },
        EndingCase { "WithADelayedReadInFlight", Ending::WithADelayedReadInFlight },
        EndingCase { "ByAnException", Ending::ByAnException }),
    [](const auto& item) { return std::string(item.param.label); });

TEST(FaultfsMount, FailsRatherThanSkipsWhenFaultfsRefusesThePlan)
{
    if (const auto why = FaultFsMount::whyUnavailable())
        GTEST_SKIP() << *why;
    TempTree source;
    source.file("a.txt", "a");
    std::string mountPoint;
    {
        FaultFsMount mount(source.root().string(), "# one bad rule\nread-fail /a.txt\n");
        mountPoint = mount.path();
        EXPECT_FALSE(mount.live());
        EXPECT_FALSE(mount.unavailable());
        EXPECT_NE(mount.message().find("exit 2"), std::string::npos) << mount.message();
        EXPECT_NE(mount.message().find(":2: read-fail needs offset=N"), std::string::npos) << mount.message();
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(mountPoint).parent_path()));
}

} // namespace
} // namespace orbitest::test
