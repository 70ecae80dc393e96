#pragma once

#include "SurfaceResults.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbitest {

class SurfaceObserver; // SurfaceScan.h

// One extent of the medium that something of the file system occupies.
struct LayoutArea {
    SectorRange range;
    HitKind kind = HitKind::VolumeStructure; // File, Directory, VolumeStructure or Unknown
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
    // True when every sector that the file system uses is in areas: a sector of no area is then
    // unused. False when something could not be read (a directory's records): such a sector is
    // unknown, for a file of that directory may lie there.
    bool complete = true;
};

// What reading the layout gave.
struct LayoutReading {
    bool found = false; // a file system the mapper knows was found; layout holds it
    bool stopped = false; // the user stopped the reading: nothing is mapped
    VolumeLayout layout;
    // When !found: why there is no map ("no ISO 9660 or UDF file system was found", "the file
    // system of this disc could not be read: ...").
    std::string why;
    // When !found: the map warnings all the same (the reading that broke off, in words).
    std::vector<std::string> warnings;
};

// What the mapper is given.
struct LayoutQuery {
    // How entries are named: the Windows form of the medium's root ("E:\"), or "\" for an image.
    std::string root;
    // Sectors the scan found bad, in order: they are not read again (a bad sector of an optical
    // drive can take a minute a read), and what lies behind them is left out as unreadable.
    std::vector<SectorRange> unreadable;
};

// Reads the layout of the medium being scanned from its own file system, with a library made
// for it. Implemented in platform/sectors/ (WalledLayoutReader: behind a wall, in a process of its own).
// A sector that cannot be read never ends the reading: what lies behind it is left out and named
// in the warnings.
class VolumeMapper {
public:
    virtual ~VolumeMapper() = default;
    // Reads the layout; stopRequested is asked while it reads, and a yes ends the reading at once
    // (stopped).
    [[nodiscard]] virtual LayoutReading readLayout(const LayoutQuery& query, SurfaceObserver& observer) = 0;
};

// Finds what a range of sectors hits, fast, for any number of ranges.
class LayoutIndex {
public:
    explicit LayoutIndex(const VolumeLayout& layout);

    // Every area that shares a sector with range, with how many of its sectors it holds (Files
    // and Directories first, in name order, then structures, then unknown areas), followed by one
    // hit for the sectors of range that no area holds, when there are any: Unused where the
    // layout is complete, else Unknown. Empty for an empty range.
    [[nodiscard]] std::vector<SectorHit> hitsIn(const SectorRange& range) const;

private:
    bool m_complete = true;
    std::vector<LayoutArea> m_areas; // by start
    std::vector<std::int64_t> m_maxEnd; // m_maxEnd[i]: the largest end of m_areas[0..i]
};

} // namespace orbitest
