#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orbitest {

// One line of /proc/self/mountinfo, with its octal escapes (\040 for a space, \011, \012,
// \134) decoded.
struct MountEntry {
    std::string device; // "major:minor" of the mounted device, e.g. "11:0" for sr0
    std::string root; // the part of the file system that is mounted, usually "/"
    std::string mountPoint; // where it is mounted
    std::string options; // the per-mount options, e.g. "ro,relatime"
    std::string fsType; // e.g. "iso9660"
    std::string source; // e.g. "/dev/sr0"
    std::string id = {}; // the mount's unique id: a disc mounted again at the same place gets a new one
};

// Parses the text of a mountinfo file, one entry a line, in the file's order (the order of
// mounting, so a later entry on the same mount point hides an earlier one). A line that does
// not have the fields of the format (at least six fields, then the "-" separator followed by
// type and source) is skipped: the kernel never writes one, and a partial read must not stop
// the drive table from being built.
[[nodiscard]] std::vector<MountEntry> parseMountInfo(std::string_view text);

// Decodes the octal escapes of one mountinfo field ("\040" -> ' '). A backslash not followed
// by three octal digits stays as it is.
[[nodiscard]] std::string decodeMountField(std::string_view field);

} // namespace orbitest
