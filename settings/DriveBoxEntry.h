#pragma once

#include <string>

namespace orbitest {

// The kind of drive, for the icon a drive box shows beside it.
enum class DriveBoxIcon { Fixed, Optical, Removable };

// One drive as a drive box lists it. The caller builds these from its drive table, one per
// drive in letter order; the box shows "L: [LABEL]" in upper case ("L:" alone without a label).
struct DriveBoxEntry {
    char letter = 0; // 'A'..'Z'
    std::string label; // the volume label, UTF-8; empty when there is none
    DriveBoxIcon icon = DriveBoxIcon::Fixed;
    std::string where; // the directory the letter stands for (a mount point, a mapped folder), UTF-8;
                       // empty when nothing is mounted
};

} // namespace orbitest
