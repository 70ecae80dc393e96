/*
 * Measures a drive through statvfs for the read goal, leaving the goal's defaults in place
 * wherever a figure cannot be had.
 */
#include "DriveUsage.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace orbitest {

namespace {

// True when root is the top of its file system: "/" or a mount point.
bool isFileSystemRoot(const std::string& root)
{
    struct stat self { };
    struct stat parent { };
    if (::stat(root.c_str(), &self) != 0 || ::stat((root + "/..").c_str(), &parent) != 0)
        return false;
    // A mount point's parent lies on another device, while "/.." is "/" itself and so has the same
    // inode.
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

} // namespace

ReadGoal readGoalOf(const Drive& drive)
{
    ReadGoal goal;
    struct statvfs volume { };
    if (drive.root.empty() || ::statvfs(drive.root.c_str(), &volume) != 0)
        return goal;
    // Block counts are in units of f_frsize; f_bsize stands in when that is 0.
    const auto unit = static_cast<std::int64_t>(volume.f_frsize ? volume.f_frsize : volume.f_bsize);
    if (isFileSystemRoot(drive.root))
        goal.usedBytes = static_cast<std::int64_t>(volume.f_blocks - volume.f_bfree) * unit;
    if (drive.kind == DriveKind::Optical)
        goal.medium = mediumOfCapacity(static_cast<std::int64_t>(volume.f_blocks) * unit);
    return goal;
}

} // namespace orbitest
