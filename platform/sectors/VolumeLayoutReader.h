#pragma once

#include "commands/surface/VolumeLayout.h"

#include <cstdint>
#include <string>

namespace orbitest {

// Reads what lies where on a disc or disc image from its own file systems, with libcdio's
// libiso9660 and libudf (no parser of this program's own), and names it for a surface scan:
// - ISO 9660: the system area (sectors 0-15), every volume descriptor up to the set terminator,
//   the path tables of the primary and the Joliet descriptor, the records of every directory of
//   the primary tree (names from Rock Ridge where present, else the ISO 9660 names as Linux shows
//   them: lower case, without ";1") and of the Joliet tree, and the extent of every file;
// - UDF (as far as libudf reads it: UDF 1.02 and 1.50 with plain file entries): the reserved
//   area, the anchor at sector 256, the volume descriptor sequences it points to, and of every
//   file and directory its file entry and the extents its allocation descriptors give;
// - both on one disc (a UDF bridge): both maps, a file named once, by UDF first.
// Names are Windows-form paths below root ("E:\DOCS\REPORT.TXT", directories ending in '\';
// a '\' inside a name becomes U+F05C as in every listing). The libraries read the path given (a
// device or an image) by their own reads; one that fails leaves out what lies behind it, with a
// warning, and never ends the reading. libcdio's messages are kept out of the terminal.
class VolumeLayoutReader final : public VolumeMapper {
public:
    // path: the device or image being scanned; sectors: its size in 2048-byte sectors.
    VolumeLayoutReader(std::string path, std::int64_t sectors);

    [[nodiscard]] LayoutReading readLayout(const std::string& root) override;

private:
    std::string m_path;
    std::int64_t m_sectors;
};

// The path libudf should open for path: path itself, or for a loop device (which libcdio takes
// for a CD drive and cannot read) the file behind it when that file starts at its first byte.
[[nodiscard]] std::string udfReadablePath(const std::string& path);

} // namespace orbitest
