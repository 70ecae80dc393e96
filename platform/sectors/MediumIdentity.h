#pragma once

// What tells one disc from another, as the medium itself says it: the sectors that describe its
// volume, its file system's label and UUID, and the drive's own names in sysfs. Each is read in a
// few bounded reads of fixed places; what they hold is parsed by the catalogue as untrusted.

#include <string>

namespace orbitest {

struct VolumeDescriptors {
    std::string iso9660; // sector 16 when it is an ISO 9660 primary volume descriptor (2048 bytes); else empty
    std::string udf; // the UDF primary volume descriptor's sector, found through the anchor at 256; else empty
};

// The volume descriptors of the device or image at path; both empty when it has none or cannot be
// read (no access, a bad sector 16).
[[nodiscard]] VolumeDescriptors readVolumeDescriptors(const std::string& path);

struct FileSystemNames {
    std::string label;
    std::string uuid;
};

// The label and UUID of the file system on device: where udev names them (/dev/disk/by-label,
// /dev/disk/by-uuid), else from an ext2/3/4 superblock; empty where neither says.
[[nodiscard]] FileSystemNames fileSystemNames(const std::string& device);

struct OpticalDriveNames {
    std::string vendor;
    std::string model;
    std::string firmware;
    std::string serial;
};

// An optical drive's vendor, model and firmware revision from sysfs (sysRoot/class/block/srN/device/)
// and its serial number where the drive's unit serial number page (vpd_pg80) gives one.
[[nodiscard]] OpticalDriveNames opticalDriveNames(const std::string& device, const std::string& sysRoot = "/sys");

} // namespace orbitest
