#include "DriveFactsOf.h"

#include "SurfaceMedium.h"
#include "platform/DriveUsage.h"
#include "platform/MountInfo.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace orbitest {

namespace {

std::vector<MountEntry> mountsNow()
{
    std::ifstream in("/proc/self/mountinfo");
    const std::string text { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    return parseMountInfo(text);
}

// The size of the block device at path, in bytes, from sysfs; -1 when it cannot be told.
std::int64_t blockDeviceBytes(const std::string& path)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0 || !S_ISBLK(st.st_mode))
        return -1;
    std::ifstream in(
        "/sys/dev/block/" + std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev)) + "/size");
    long long sectors = -1; // sysfs counts 512-byte sectors, whatever the device's own
    if (!(in >> sectors) || sectors < 0)
        return -1;
    return static_cast<std::int64_t>(sectors) * 512;
}

} // namespace

DriveFacts driveFactsOf(const DriveTable& drives, char letter)
{
    DriveFacts facts;
    const Drive* drive = drives.find(letter);
    if (!drive)
        return facts;
    facts.mountPoint = drive->root;
    facts.label = drive->label;
    const std::vector<MountEntry> mounts = mountsNow();
    // The last mount at the root is the one that shows there.
    for (const MountEntry& mount : mounts)
        if (!drive->root.empty() && mount.mountPoint == drive->root) {
            facts.fileSystem = mount.fsType;
            facts.device = mount.source.starts_with("/dev/") ? mount.source : std::string();
        }
    const std::int64_t used = readGoalOf(*drive).usedBytes;
    facts.usedBytes = used > 0 ? used : -1;
    const MediumLocation medium = mediumOfDrive(*drive, mounts);
    facts.medium = medium.device;
    facts.mediumError = medium.error;
    if (!medium.device.empty())
        facts.mediumBytes = blockDeviceBytes(medium.device);
    return facts;
}

} // namespace orbitest
