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
// 2. an entry whose name the rescue keeps for its own files (isRescueOwnName: the record in the
//    target folder itself, a listed file's map beside it) is refused as a name collision, and a
//    directory so named is not walked;
// 3. each other subdirectory listed is created in the target as it is met (names as on the disc),
//    unless only damaged files are copied: then only the directories above a copy are made;
// 4. each other file is rescued (rescueFile) under its path relative to scanRoot;
// 5. the subdirectories follow in the order listed.
// A stop or a target that cannot be written ends the walk at once; the run says which.
// Links are never walked through (the listing reports them as files; opening one follows it only
// while it stays on the drive).
[[nodiscard]] RescueRun rescueTree(const std::string& scanRoot, FileSystem& listing, RescueContext& context);

} // namespace orbitest
