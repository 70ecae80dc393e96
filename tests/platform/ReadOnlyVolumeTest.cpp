// Every entry of a read-only volume, as on a CD, carries the read-only bit.
//
// A read-only volume needs a mount, so the test runs in a child process with a mount namespace of
// its own (root only): a tmpfs is filled, remounted read-only and listed there. Nothing of it is
// visible outside the child, and it all goes when the child ends.
#include "TreeTest.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>

namespace orbitest::test {
namespace {

using ReadOnlyVolumeTest = TreeTest;

constexpr int CannotMount = 77;

// Runs in the child: writes what it found to out, returns the exit status.
int listReadOnlyVolume(const std::string& mountPoint, int out)
{
    const auto report = [out](const std::string& text) { (void)!::write(out, text.data(), text.size()); };
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0) {
        report("cannot mount a tmpfs here");
        return CannotMount;
    }
    if (::mkdir((mountPoint + "/dir").c_str(), 0755) != 0
        || ::close(::creat((mountPoint + "/dir/file").c_str(), 0644)) != 0
        || ::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        report("cannot fill and remount the tmpfs");
        return CannotMount;
    }
    DriveSources sources;
    sources.codeMappings.push_back({ 'R', mountPoint });
    LinuxFileSystem fs(DriveTable::build(std::move(sources)));
    const Listing root = listAll(fs, "R:\\*.*");
    const Listing dir = listAll(fs, "R:\\dir\\*.*");
    std::string found;
    for (const Listing* listing : { &root, &dir }) {
        for (const Listed& entry : listing->entries)
            found += entry.name + "=" + std::to_string(entry.attr) + " ";
        found += "end " + std::to_string(listing->endCode) + "; ";
    }
    report(found);
    return 0;
}

TEST_F(ReadOnlyVolumeTest, EveryEntryOfAReadOnlyVolumeIsReadOnly)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a read-only volume needs root";
    tree.dir("mnt");
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        ::_exit(listReadOnlyVolume(tree.path("mnt"), pipeFds[1]));
    }
    ::close(pipeFds[1]);
    std::string found;
    char buffer[512];
    for (ssize_t count; (count = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        found.append(buffer, static_cast<std::size_t>(count));
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == CannotMount)
        GTEST_SKIP() << found;
    ASSERT_EQ(WEXITSTATUS(status), 0) << found;

    const std::string ro = std::to_string(FileAttr::ReadOnly | FileAttr::Directory);
    const std::string roFile = std::to_string(FileAttr::ReadOnly | FileAttr::Archive);
    EXPECT_EQ(found, "dir=" + ro + " end 18; .=" + ro + " ..=" + ro + " file=" + roFile + " end 18; ");
}

} // namespace
} // namespace orbitest::test
