#pragma once

#include "FileRescueResult.h"
#include "RescueFiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbitest {

enum class RescueEnd {
    Completed, // every file below the root was looked at
    Stopped, // the user stopped; every map is true, so a rerun goes on
    TargetFailed, // the target folder could not be written (full, or failing); error says why
};

// What a rescue did, file by file, with its totals.
struct RescueRun {
    RescueFiles files; // in the order they were met
    std::vector<std::string> failedListings; // directories whose listing failed (the entries it
                                             // gave before it failed were rescued)
    std::int64_t bytesRead = 0; // the sum of the files' read
    std::int64_t bytesLost = 0; // the sum of the files' lost: what the disc did not give
    std::int64_t bytesNotWritten = 0; // the sum of the files' notWritten: what the target did not take
    long long whole = 0;
    long long partial = 0;
    long long skipped = 0;
    long long refused = 0; // files the target folder refused
    long long notNeeded = 0; // with onlyDamaged: files that read cleanly, so were not copied
    RescueEnd end = RescueEnd::Completed;
    bool takenOut = false; // with Stopped: the disc was taken out, not stopped by the user
    std::string notChecked; // then: the file in hand, or the directory whose listing found no disc
    std::string error; // for TargetFailed
};

} // namespace orbitest
