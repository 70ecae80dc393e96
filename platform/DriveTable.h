#pragma once

#include "DrivesFile.h"
#include "MountInfo.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbitest {

enum class DriveKind { Fixed, Optical, Removable, Mapped };

struct Drive {
    char letter = 0; // upper case
    DriveKind kind = DriveKind::Fixed;
    std::string root; // native directory; empty when the drive is not ready (no disc, no mount)
    std::string label; // the volume label where one exists, else empty
    std::string device; // the device's "major:minor" for optical and removable drives, else empty
};

// An optical drive as /sys/block lists it.
struct OpticalDevice {
    std::string name; // "sr0"
    std::string device; // its "major:minor" from /sys/block/sr0/dev, e.g. "11:0"
};

// The facts a drive table is built from; fromSystem() gathers them from the running system,
// tests write them down.
struct DriveSources {
    std::vector<DriveMapping> fileMappings; // the user's drives file, in file order
    std::vector<DriveMapping> codeMappings; // map() and the command line's --map; win over the file
    std::vector<OpticalDevice> opticalDevices; // any order; numbered in device order when built
    std::vector<MountEntry> mounts; // mountinfo order
    std::map<std::string, std::string> labelsByDevice; // "major:minor" -> volume label
};

// Where a Windows-form path leads: the native path, or the Windows error a listing of it gives.
struct NativePath {
    int error = 0; // 0, PathNotFound (unknown drive or not of the form "L:\...") or NotReady
    std::string path; // valid when error is 0
    std::size_t rootSize = 0; // path[0, rootSize) is the drive root; the rest is the translated part
};

// The program's drive letters and the native directories they stand for.
//
// Letters are claimed in this order, each step skipping letters already claimed:
// 1. mappings: the drives file, then mappings set by code (a later mapping of a letter replaces
//    an earlier one); they win over everything below, also over C:;
// 2. C: is the file-system root "/";
// 3. optical drives (sr0, sr1, ... in numeric order) from D: upwards; the root of each is its
//    current mount point (the mount whose device is the drive's), the last one mounted when there
//    are several; a drive without a mounted disc stays in the table with no root;
// 4. other mounted block devices (source under /dev/) whose mount point lies under /media,
//    /run/media or /mnt, in mount-point order, on the next free letters from D: upwards.
// Automatic drives for which no letter is left (after Z:) are left out. A and B are never given
// automatically. Letters are matched without regard to case.
class DriveTable {
public:
    DriveTable() = default;

    // Builds the table from the given facts; never fails.
    [[nodiscard]] static DriveTable build(DriveSources sources);

    // Reads the running system: the drives file in $XDG_CONFIG_HOME/Orbitest/ (else
    // ~/.config/Orbitest/), /sys/block/sr*, /proc/self/mountinfo and /dev/disk/by-label. A source
    // that cannot be read adds nothing (a missing drives file adds no warning; one that exists but
    // cannot be read does). Warnings about the drives file are in warnings().
    [[nodiscard]] static DriveTable fromSystem();

    // Maps letter (either case) to the absolute native directory, winning over every other
    // drive of that letter; the automatic drives are lettered again around it. False, and no
    // change, when letter is not A-Z or directory is not absolute.
    bool map(char letter, std::string_view directory);

    // The drive of letter (either case), or nullptr when there is none.
    [[nodiscard]] const Drive* find(char letter) const;

    // Every drive in letter order.
    [[nodiscard]] const std::vector<Drive>& drives() const { return m_drives; }

    // Problems met while reading the sources (malformed lines of the drives file ...).
    [[nodiscard]] const std::vector<std::string>& warnings() const { return m_warnings; }

    // Translates a Windows-form path ("E:\DATA\FILE.TXT", "e:\" ...) to its native form: the drive
    // root joined with the rest, '\' turned into '/' and U+F05C into '\'. Fails with PathNotFound
    // for an unknown letter or a path not of the form "L:\...", with NotReady for a drive without
    // a root. A trailing '\' gives a trailing '/' (the root of a drive gives its root).
    [[nodiscard]] NativePath toNative(std::string_view windowsPath) const;
    // The same into native, whose path buffer is reused: no allocation once it has grown.
    void toNative(std::string_view windowsPath, NativePath& native) const;

    // The Windows form of an absolute native path, on the drive whose root is its longest prefix
    // (whole components only); nullopt when no ready drive holds it.
    [[nodiscard]] std::optional<std::string> toWindows(std::string_view nativePath) const;
    // The same with each drive's root taken where placeOfRoot says it is: for a place whose links
    // have been resolved, the roots at their real places too (a mapping may name a link).
    using RootPlace = std::function<std::string(const std::string& root)>;
    [[nodiscard]] std::optional<std::string> toWindows(std::string_view nativePath, const RootPlace& placeOfRoot) const;

    // The letter's drive root as a Windows-form path: "E:\".

private:
    void rebuild();

    DriveSources m_sources;
    std::vector<Drive> m_drives;
    std::vector<std::string> m_warnings;
};

// The kind as the drive boxes and the command line name it: "fixed", "optical", "removable", "mapped".
[[nodiscard]] const char* driveKindName(DriveKind kind);

} // namespace orbitest
