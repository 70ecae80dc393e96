#pragma once

#include "FileRescue.h"
#include "RescueResults.h"
#include "engine/FileSystem.h"

#include <string>

namespace orbitest {

// Rescues every file below scanRoot (Windows form, ending with '\'), directory by directory
// breadth first, as the scan walks:
// 1. a directory is listed whole first (through the engine's FileSystem, as every walk lists);
//    should its listing fail part-way, the entries it gave are still rescued and the directory
//    is named in failedListings;
// 2. each subdirectory listed is created in the target as it is met (names as on the disc),
//    unless only damaged files are copied: then only the directories above a copy are made;
// 3. each file is rescued (rescueFile) under its path relative to scanRoot;
// 4. the subdirectories follow in the order listed.
// A stop or a target that cannot be written ends the walk at once; the run says which.
// Links are never walked through (the listing reports them as files; opening one follows it only
// while it stays on the drive).
[[nodiscard]] RescueRun rescueTree(const std::string& scanRoot, FileSystem& listing, RescueContext& context);

} // namespace orbitest
