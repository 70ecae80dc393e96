/*
 * Turns a drive into the path of its block device, and a path into the pair of objects a surface
 * scan works with. mediumOfDrive goes from the drive to a device number, directly or through the
 * mount table, and from there to a name under /dev. openSurfaceMedium checks what lies at a path,
 * opens and measures it, then builds the reader and the mapper on two descriptors of the same
 * medium. Both report failure as text in their result, so callers check error before using the
 * rest.
 */
#include "SurfaceMedium.h"

#include "DirectSectorReader.h"
#include "WalledLayoutReader.h"
#include "platform/RetryOnEintr.h"

#include "commands/surface/SurfaceResults.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbitest {

namespace {

// DEVNAME from a uevent file: "sr0", "loop3".
std::string deviceName(const std::string& uevent)
{
    std::ifstream in(uevent);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("DEVNAME=", 0) == 0)
            return line.substr(8);
    }
    return {};
}

// A gid that has no name in the group database is given as its number.
std::string groupName(gid_t gid)
{
    const group* found = ::getgrgid(gid);
    return found != nullptr && found->gr_name != nullptr ? found->gr_name : std::to_string(gid);
}

} // namespace

MediumLocation mediumOfDrive(const Drive& drive, const std::vector<MountEntry>& mounts, const std::string& sysRoot)
{
    const std::string letter = std::string(1, drive.letter) + ":";
    std::string device = drive.kind == DriveKind::Optical ? drive.device : std::string();
    if (device.empty()) {
        if (drive.root.empty())
            return { {}, "drive " + letter + " is not ready" };
        const MountEntry* mount = nullptr;
        // The search goes on after a match: mounts made later at the same point cover earlier
        // ones, so the last entry is the one in view.
        for (const MountEntry& entry : mounts) {
            if (entry.mountPoint == drive.root)
                mount = &entry;
        }
        // A root other than "/" means that only a folder of the file system is mounted here, as
        // with a bind mount.
        if (mount == nullptr || mount->root != "/")
            return { {}, "drive " + letter + " is a folder, not a whole medium: it has no block device to read" };
        device = mount->device;
    }
    const std::string name = deviceName(sysRoot + "/dev/block/" + device + "/uevent");
    // The name must stay beneath /dev, so an absolute one or one with ".." is refused. For device
    // 11:0, a uevent line "DEVNAME=sr0" leads to "/dev/sr0".
    if (name.empty() || name.find('/') == 0 || name.find("..") != std::string::npos)
        return { {}, "drive " + letter + " is not on a block device (" + device + "): it has no medium to read whole" };
    return { "/dev/" + name, {} };
}

MediumLocation mediumOfDrive(const Drive& drive)
{
    std::ifstream in("/proc/self/mountinfo");
    const std::string text { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    return mediumOfDrive(drive, parseMountInfo(text));
}

std::string accessDeniedText(const std::string& path, const std::string& group)
{
    std::string text = "you may not read " + path;
    // Only the group of optical drives is ever advised: "disk" may write every disk of the
    // computer, and another group is not known to be safe to join.
    if (group != "cdrom")
        return text + ": ask whoever administers this computer for read access to it";
    return text + ": it can be read by the group " + group + ". Have your user added to that group (usermod -aG "
        + group + " YOUR-NAME, by whoever administers this computer), then log in again";
}

MediumOpening openSurfaceMedium(const std::string& path)
{
    return openSurfaceMedium(path, layoutHelperPath());
}

MediumOpening openSurfaceMedium(const std::string& path, const std::string& helper)
{
    MediumOpening opening;
    struct stat seen { };
    // stat follows links, so a link to a device or an image is accepted and judged by its target.
    if (::stat(path.c_str(), &seen) != 0) {
        opening.error = path + ": " + std::strerror(errno);
        return opening;
    }
    if (!S_ISBLK(seen.st_mode) && !S_ISREG(seen.st_mode)) {
        opening.error = path + " is neither a device nor a disc image";
        return opening;
    }
    // Non-blocking, so that a FIFO put in its place since cannot hang the open; cleared at once.
    const int fd = retryOnEintr([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
    if (fd < 0) {
        // Kept at once, since the calls made while the message is built may change errno.
        const int error = errno;
        if (error == EACCES || error == EPERM) {
            opening.accessDenied = true;
            // The owning group is named only when its read bit is set; otherwise joining it would
            // not help.
            const bool groupMayRead = (seen.st_mode & S_IRGRP) != 0;
            opening.error = accessDeniedText(path, groupMayRead ? groupName(seen.st_gid) : std::string());
        } else if (error == ENOMEDIUM) {
            opening.error = path + ": no disc in the drive";
        } else {
            opening.error = path + ": " + std::strerror(error);
        }
        return opening;
    }
    struct stat opened { };
    std::uint64_t size = 0;
    // The checks above were made on the path, not on the descriptor. Comparing type, permissions
    // and device number ties them to what was really opened.
    if (::fstat(fd, &opened) != 0 || opened.st_mode != seen.st_mode || opened.st_rdev != seen.st_rdev) {
        ::close(fd);
        opening.error = path + " was replaced while it was opened";
        return opening;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (S_ISBLK(opened.st_mode)) {
        if (::ioctl(fd, BLKGETSIZE64, &size) != 0) {
            // The text is built before close, which could overwrite errno.
            opening.error = path + ": its size cannot be read: " + std::strerror(errno);
            ::close(fd);
            return opening;
        }
    } else {
        size = static_cast<std::uint64_t>(opened.st_size);
    }
    const auto bytes = static_cast<std::int64_t>(size);
    opening.reader = std::make_unique<DirectSectorReader>(fd, bytes);
    // The map's reader gets a descriptor of its own, of the medium opened here (not of path again,
    // which could have been replaced since), so that it reads past the cache as it pleases.
    int mapFd = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (mapFd < 0)
        mapFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    // Rounded up, so that a partial last sector counts: ten sectors and one byte make 11.
    opening.mapper = std::make_unique<WalledLayoutReader>(mapFd, (bytes + SectorSize - 1) / SectorSize, helper);
    return opening;
}

} // namespace orbitest
