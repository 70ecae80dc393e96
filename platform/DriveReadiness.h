#pragma once

#include "DriveTable.h"

#include <optional>
#include <string>

namespace orbitest {

// Why a drive cannot be scanned at all: a drive that is not there, rather than a damaged one.
struct DriveNotReady {
    int windowsError = 0; // 15 no such drive, 21 nothing mounted, 3 its folder is not there
    std::string text; // "Drive E: is not ready: /media/disc is not there (I/O error 3)"
};

// The one rule for "not ready", asked before a command starts and when the directory tree is
// given a drive:
// - the letter names no drive of the table: error 15;
// - the drive has no root (an optical drive without a disc, a removable drive not mounted): 21;
// - its root, or a folder mapped to the letter, does not exist or is not a directory: 3.
// nullopt when the root is there; whether it can be read is the scan's to find out (a root that
// exists but cannot be listed is damage, not absence).
[[nodiscard]] std::optional<DriveNotReady> driveNotReady(const DriveTable& drives, char letter);

} // namespace orbitest
