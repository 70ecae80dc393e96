#pragma once

#include "SurfaceResults.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbitest {

// One extent of the medium that something of the file system occupies.
struct LayoutArea {
    SectorRange range;
    HitKind kind = HitKind::VolumeStructure; // File, Directory or VolumeStructure
    std::string name; // as SectorHit::name
    std::string detail; // as SectorHit::detail

    bool operator==(const LayoutArea&) const = default;
};

// What the medium's file system says lies where. Areas may overlap (two names of one file, a
// file of the ISO 9660 tree and the same file of the Joliet tree) and need no order.
struct VolumeLayout {
    std::string fileSystem; // "ISO 9660 + Rock Ridge + Joliet", "UDF", ...
    std::vector<LayoutArea> areas;
    // Every file and directory the file system names, in the Windows form of SectorHit::name, in
    // the order of its walk (a directory before its entries); each name once.
    std::vector<std::string> entries;
    // What of the file system could not be read (a directory whose records failed: its entries
    // are missing from entries and areas), in words.
    std::vector<std::string> warnings;
};

// What reading the layout gave.
struct LayoutReading {
    bool found = false; // a file system the mapper knows was found; layout holds it
    VolumeLayout layout;
    std::string why; // when !found: why there is no map ("no ISO 9660 or UDF file system")
};

// Reads the layout of the medium being scanned from its own file system, with a library made
// for it. Implemented in platform/sectors/ (VolumeLayoutReader). A sector that cannot be read never ends
// the reading: what lies behind it is left out and named in the warnings.
class VolumeMapper {
public:
    virtual ~VolumeMapper() = default;
    // root: how entries are named, the Windows form of the medium's root ("E:\").
    [[nodiscard]] virtual LayoutReading readLayout(const std::string& root) = 0;
};

// Finds what a range of sectors hits, fast, for any number of ranges.
class LayoutIndex {
public:
    explicit LayoutIndex(const VolumeLayout& layout);

    // Every area that shares a sector with range, with how many of its sectors it holds (Files
    // and Directories first, in name order, then structures), followed by one Unused hit for the
    // sectors of range that no area holds, when there are any. Empty for an empty range.
    [[nodiscard]] std::vector<SectorHit> hitsIn(const SectorRange& range) const;

private:
    std::vector<LayoutArea> m_areas; // by start
    std::vector<std::int64_t> m_maxEnd; // m_maxEnd[i]: the largest end of m_areas[0..i]
};

} // namespace orbitest
