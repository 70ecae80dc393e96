/*
 * Tells whether a drive holds a disc and ejects it. Both work from a list of mounts given by the
 * caller, such as currentMounts() reads, and find the drive's entry by its root. An optical drive
 * with a known device is asked itself, while for others a mount stands for the disc. Ejecting
 * unmounts first, then opens the tray or detaches the loop device.
 */
#include "DiscInDrive.h"

#include "platform/RetryOnEintr.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <linux/cdrom.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace orbitest {
namespace {

// The last match wins, as a mount laid over another on the same folder is listed after it. The
// result points into mounts and lives no longer than that list.
const MountEntry* mountAt(const std::string& root, const std::vector<MountEntry>& mounts)
{
    if (root.empty())
        return nullptr;
    const MountEntry* found = nullptr;
    for (const MountEntry& entry : mounts)
        if (entry.mountPoint == root)
            found = &entry;
    return found;
}

// O_NONBLOCK lets a CD drive be opened with no disc in it, which asking its status and opening its
// tray both need.
int openDevice(const std::string& device)
{
    return retryOnEintr([&] { return ::open(("/dev/block/" + device).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
}

bool opticalDiscIn(const Drive& drive)
{
    const int fd = openDevice(drive.device);
    if (fd < 0)
        return false;
    const int status = ::ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
    ::close(fd);
    // An open tray, an empty or unready drive and a failed ioctl (-1) all count as no disc.
    return status == CDS_DISC_OK;
}

std::string systemError(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

} // namespace

std::vector<MountEntry> currentMounts()
{
    std::ifstream in("/proc/self/mountinfo");
    if (!in)
        return {};
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parseMountInfo(text);
}

DiscInDrive discInDrive(const Drive& drive, const std::vector<MountEntry>& mounts)
{
    const MountEntry* mount = mountAt(drive.root, mounts);
    if (drive.kind == DriveKind::Optical && !drive.device.empty()) {
        if (!opticalDiscIn(drive))
            return {};
        return { true, "medium" };
    }
    if (!mount)
        return {};
    // The mount's id is part of the text, so mounts with different ids give different texts:
    // "mount 36 of 7:0" against "mount 41 of 7:0".
    return { true, "mount " + mount->id + " of " + mount->device };
}

std::string ejectDisc(const Drive& drive, const std::vector<MountEntry>& mounts)
{
    std::string source;
    if (const MountEntry* mount = mountAt(drive.root, mounts)) {
        source = mount->source;
        // Without flags, a file system in use refuses to unmount, and the disc then stays in.
        if (::umount2(mount->mountPoint.c_str(), 0) != 0)
            return systemError("cannot unmount " + mount->mountPoint);
    }
    if (drive.kind == DriveKind::Optical && !drive.device.empty()) {
        const int fd = openDevice(drive.device);
        if (fd < 0)
            return systemError("cannot open the drive");
        ::ioctl(fd, CDROM_LOCKDOOR, 0);
        const int result = ::ioctl(fd, CDROMEJECT, 0);
        // Kept because close() may overwrite errno, which systemError() reads.
        const int error = errno;
        ::close(fd);
        errno = error;
        return result == 0 ? std::string() : systemError("cannot open the tray");
    }
    // True only when source begins with this text; with nothing mounted it is empty, and there is
    // nothing to detach.
    if (source.rfind("/dev/loop", 0) == 0) {
        const int fd = retryOnEintr([&] { return ::open(source.c_str(), O_RDONLY | O_CLOEXEC); });
        if (fd < 0)
            return systemError("cannot open " + source);
        const int result = ::ioctl(fd, LOOP_CLR_FD, 0);
        const int error = errno;
        ::close(fd);
        // ENXIO, passed over below, means that no file is attached any more, as when the unmount
        // has already released it.
        errno = error;
        // A loop device still held by someone else detaches once they let go (autoclear).
        if (result != 0 && error != ENXIO && error != EBUSY)
            return systemError("cannot detach " + source);
    }
    return {};
}

} // namespace orbitest
