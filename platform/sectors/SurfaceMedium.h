#pragma once

#include "commands/surface/VolumeLayout.h"
#include "platform/DriveTable.h"
#include "platform/MountInfo.h"
#include "sectors/SectorSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orbitest {

// Where the medium of a drive is: the device to read, or why there is none.
struct MediumLocation {
    std::string device; // "/dev/sr0", "/dev/loop3"; empty when error is set
    std::string error; // why the drive has no medium that can be read whole
};

// The block device that holds drive's medium: an optical drive's own device (with or without a
// mounted disc), else the device mounted at the drive's root, which must be the root of that
// mount (a folder inside a file system is not a medium). The device is named from sysfs
// (sysRoot + "/dev/block/MAJ:MIN/uevent", DEVNAME), so a mount's source text is never trusted.
[[nodiscard]] MediumLocation mediumOfDrive(
    const Drive& drive, const std::vector<MountEntry>& mounts, const std::string& sysRoot = "/sys");

// The same on the running system, over its mounts as /proc/self/mountinfo lists them now.
[[nodiscard]] MediumLocation mediumOfDrive(const Drive& drive);

// A device or an image opened for a surface scan: what reads its sectors and what maps them to
// its files.
struct MediumOpening {
    std::unique_ptr<SectorReader> reader; // set when open; reads by position, size() is the medium's
    std::unique_ptr<VolumeMapper> mapper; // set with reader: the medium's file systems (WalledLayoutReader)
    std::string error; // why it is not: in words, with what to do where the user can do something
    bool accessDenied = false; // the system refused access (the error says how to get it)
};

// Opens path read-only (never as a controlling terminal, never following it to a FIFO or a
// socket: only a block device or a regular file is read) and measures it (BLKGETSIZE64 for a
// device). The reader reads past the page cache once asked (DirectSectorReader: O_DIRECT with
// aligned buffers, as a surface scan asks before its first read); the mapper reads the medium's file
// systems over its whole sectors, behind a wall (WalledLayoutReader), from a descriptor of its own. A device that may
// not be read names the group that may (an optical drive's is usually "cdrom") and how to join it; the program never
// asks for root. helper: the map's reader (layoutHelperPath(), WalledLayoutReader.h).
[[nodiscard]] MediumOpening openSurfaceMedium(const std::string& path, const std::string& helper);
[[nodiscard]] MediumOpening openSurfaceMedium(const std::string& path);

// The text for a medium the user may not read: path and, when the group owning it (and allowed
// to read it) is "cdrom", the advice to have the user added to that group and log in again; any
// other group ("disk" may write every disk) is never advised: then whoever administers the
// computer is to be asked.
[[nodiscard]] std::string accessDeniedText(const std::string& path, const std::string& group);

} // namespace orbitest
