#pragma once

namespace orbitest {

// Every command the program runs, in the order orbitest-cli's --help lists them. Each has one row
// in the command table (CommandTable.h), which says everything else about it: its name, its menu
// item, what it needs before it starts, its guard and its run function.
enum class Command {
    DirectoryStructure, // the directory walk alone
    SizeScan, // the walk, then every file opened and measured
    FullScan, // the walk, then every file read to its end
    FullCompare, // a full scan below the reference's path, then the comparison
    SizeCompare, // a size scan below the reference's path, then the comparison
    Verify, // a full scan that checks every file against a checksum list
    Hash, // a full scan that makes a checksum list of every file
    CompareContent, // a full scan that compares every file's bytes with the reference's
    Rescue, // every file copied to a folder, the damaged ones as far as they can be read
    Surface, // every sector of the drive's medium read, and the files each bad sector hits
    Info, // what the drive holds, read only
};

} // namespace orbitest
