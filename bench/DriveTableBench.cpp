// Times reading the drive table from the running system (/proc/self/mountinfo parsed once,
// /sys/block, /dev/disk/by-label) beside QStorageInfo::mountedVolumes() with the volume labels,
// which QtCore offers for the same facts.
//
//   orbitest_drive_table_bench [--runs N]
//
// First with the machine's own mount table; then, as root, in a private mount namespace (the
// machine's table is left alone) with 100, 500 and 1000 extra tmpfs mounts, the numbers of a
// desktop with many snaps or containers. Prints milliseconds per reading of each.

#include "platform/DriveTable.h"

#include <QStorageInfo>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orbitest;

namespace {

double millisecondsPerRun(int runs, const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / runs;
}

std::size_t g_sink = 0;

void driveTable()
{
    g_sink += DriveTable::fromSystem().drives().size();
}

void storageInfo()
{
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        g_sink += static_cast<std::size_t>(volume.name().size() + volume.device().size());
}

int mountCount()
{
    FILE* file = std::fopen("/proc/self/mountinfo", "r");
    int lines = 0;
    for (int c; file && (c = std::fgetc(file)) != EOF;)
        lines += c == '\n';
    if (file)
        std::fclose(file);
    return lines;
}

void report(int runs)
{
    // QStorageInfo grows with the square of the mounts: fewer runs where one takes seconds.
    const int storageRuns = mountCount() > 200 ? 1 : runs;
    const double table = millisecondsPerRun(runs, driveTable);
    const double storage = millisecondsPerRun(storageRuns, storageInfo);
    std::printf("%6d mounts   drive table %9.2f ms   QStorageInfo %9.2f ms   (x%.1f)\n", mountCount(), table, storage,
        storage / table);
}

// A private mount namespace with a tmpfs of its own to mount into. False when not allowed.
bool privateMounts(const std::string& base)
{
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    ::mkdir(base.c_str(), 0700);
    return ::mount("orbitest-bench", base.c_str(), "tmpfs", 0, "size=1m") == 0;
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 20;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));

    report(runs);
    const std::string base = "/tmp/orbitest-drive-table-bench";
    if (::geteuid() != 0 || !privateMounts(base)) {
        std::printf("(more mounts need root and a private mount namespace)\n");
        return 0;
    }
    int mounted = 0;
    for (const int target : { 100, 500, 1000 }) {
        for (; mounted < target; ++mounted) {
            const std::string point = base + "/" + std::to_string(mounted);
            const std::string source = "/dev/bench" + std::to_string(mounted);
            ::mkdir(point.c_str(), 0700);
            if (::mount(source.c_str(), point.c_str(), "tmpfs", 0, "size=64k") != 0) {
                std::printf("mount %s: %s\n", point.c_str(), std::strerror(errno));
                return 1;
            }
        }
        report(runs);
    }
    // The mounts end with the namespace, when the process ends; the folder is on the shared /tmp.
    ::umount2(base.c_str(), MNT_DETACH);
    ::rmdir(base.c_str());
    return g_sink == 0 ? 2 : 0;
}
