#pragma once

#include "platform/DriveTable.h"
#include "platform/MountInfo.h"

#include <string>
#include <vector>

namespace orbitest {

// A disc in a drive as a checking station sees it: whether one is there to be checked, and what
// tells it from the disc before.
struct DiscInDrive {
    bool present = false;
    // Changes when another disc goes in (another mount, another medium); empty when none is in.
    std::string identity;
};

// What drive holds now:
// - an optical drive: a disc when the drive says so (CDROM_DRIVE_STATUS: CDS_DISC_OK), mounted
//   or not (a surface scan needs no mount); one disc until the drive says it holds none;
// - any other drive: a disc when a file system is mounted at the drive's root (mounts, in
//   mountinfo order: the last mount there counts); a folder that is not a mount point holds none.
[[nodiscard]] DiscInDrive discInDrive(const Drive& drive, const std::vector<MountEntry>& mounts);

// The mounts of the running system (/proc/self/mountinfo); empty when it cannot be read.
[[nodiscard]] std::vector<MountEntry> currentMounts();

// Takes the disc out of drive once its run has ended: unmounts what is mounted at the drive's
// root, then opens an optical drive's tray, or detaches a loop device (which stands in for a
// drive in tests and for an image an operator attached). The error text, empty when done.
[[nodiscard]] std::string ejectDisc(const Drive& drive, const std::vector<MountEntry>& mounts);

} // namespace orbitest
