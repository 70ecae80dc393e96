#pragma once

// The parts of readDiscLayout (DiscLayoutReading.cpp), one file each.

#include "DiscSectors.h"
#include "LayoutAnswer.h"

#include <cstdint>
#include <set>
#include <string>

namespace orbitest::disclayout {

// The little-endian 32-bit number at at (descriptors give their fields so).
inline std::uint32_t little32(const unsigned char* at)
{
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8
        | static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// How deep a tree is followed; deeper is damaged or hostile.
inline constexpr int MaxDepth = 1024;

// What the sectors from 16 on say: which file systems the medium announces.
struct Announced {
    bool iso = false; // an ISO 9660 primary volume descriptor
    bool udf = false; // a UDF recognition sequence (NSR02 or NSR03)
    std::set<std::int64_t> unreadable; // descriptors of the set that could not be read
};

// Names the system area, every volume descriptor and recognition sequence entry from sector 16
// on and the path tables the ISO 9660 descriptors give.
[[nodiscard]] Announced nameVolumeDescriptors(SectorLog& log, LayoutAnswer& answer);

// What a UDF reading found.
struct UdfReading {
    bool read = false; // the volume opened and its root was read: the entries were written
    std::string why; // when not
};

// The UDF file system: its structures and, when it reads, every entry (tree at depth 0 on).
[[nodiscard]] UdfReading readUdf(SectorLog& log, LayoutAnswer& answer);

// What an ISO 9660 reading found.
struct IsoReading {
    bool read = false;
    std::string fileSystem; // "ISO 9660 + Rock Ridge + Joliet"
};

// The ISO 9660 file system. namesShown: its entries are written (its tree names the disc);
// otherwise its directory records are named as structures only (UDF names the disc).
// An unreadable descriptor of the set reads as its terminator for libisofs, which otherwise reads
// nothing of a volume whose set it cannot follow to the end.
[[nodiscard]] IsoReading readIso(SectorLog& log, LayoutAnswer& answer, const Announced& announced, bool namesShown);

} // namespace orbitest::disclayout
