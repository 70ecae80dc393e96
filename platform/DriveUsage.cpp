#include "DriveUsage.h"

#include "MountInfo.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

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

// The mount last made at root; nullopt where root is no mount point (or mountinfo cannot be read).
std::optional<MountEntry> mountAt(const std::string& root)
{
    std::error_code error;
    const std::string path = std::filesystem::canonical(root, error).string();
    if (error)
        return std::nullopt;
    std::ifstream file("/proc/self/mountinfo");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::optional<MountEntry> found;
    for (MountEntry& mount : parseMountInfo(text)) {
        if (mount.mountPoint == path)
            found = std::move(mount);
    }
    return found;
}

// Whether the used bytes statvfs gives for root are those of what lies below root: a disc or a
// mounted image. Not for a folder inside a larger file system (a mapped folder, a bind mount of
// one), nor for a FUSE file system, which answers statvfs for whatever it serves from (a
// passthrough answers for the host's whole disc).
bool usedBytesAreTheTrees(const std::string& root)
{
    if (!isFileSystemRoot(root))
        return false;
    const std::optional<MountEntry> mount = mountAt(root);
    if (!mount)
        return true; // "/" itself, or a root mountinfo does not name: the file system's own
    return mount->root == "/" && mount->fsType.rfind("fuse", 0) != 0;
}

} // namespace

ReadGoal readGoalOf(const Drive& drive)
{
    ReadGoal goal;
    struct statvfs volume { };
    if (drive.root.empty() || ::statvfs(drive.root.c_str(), &volume) != 0)
        return goal;
    const auto unit = static_cast<std::int64_t>(volume.f_frsize ? volume.f_frsize : volume.f_bsize);
    if (usedBytesAreTheTrees(drive.root))
        goal.usedBytes = static_cast<std::int64_t>(volume.f_blocks - volume.f_bfree) * unit;
    if (drive.kind == DriveKind::Optical)
        goal.medium = mediumOfCapacity(static_cast<std::int64_t>(volume.f_blocks) * unit);
    return goal;
}

} // namespace orbitest
