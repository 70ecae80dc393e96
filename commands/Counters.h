#pragma once

#include "CommandObserver.h"

#include <string>

namespace orbitest {

// The captions of the four counter items. a/b: in the pass list's menu a counts what passed,
// in the fail list's menu what failed; b is the total in both.
struct CounterCaptions {
    std::string passedDirectories;
    std::string passedFiles;
    std::string failedDirectories;
    std::string failedFiles;

    [[nodiscard]] const std::string& operator[](Counter item) const;
    bool operator==(const CounterCaptions&) const = default;
};

// "Directory: 0/0" and "Files: 0/0" in both menus: what they read before the first command ends.
[[nodiscard]] CounterCaptions initialCounters();

// "Directory: " + a + "/" + b and "Files: " + a + "/" + b, plain decimal, a minus sign when negative.
[[nodiscard]] std::string directoryCaption(long long a, long long b);
[[nodiscard]] std::string filesCaption(long long a, long long b);

// What the lists held when a command counts: named, so that no two counts can change places
// unnoticed.
struct ListCounts {
    long long workList = 0; // entries of workList (the root included)
    long long passed = 0; // entries of passed
    long long failed = 0; // entries of failed
    long long failedInWalk = 0; // entries of failed right after the directory walk
};

// The directory-structure scan: P = counts.workList, F = counts.failed.
[[nodiscard]] CounterCaptions directoryScanCounters(const ListCounts& counts);

// The size and full scans, after the file pass: P, T and F the counts of workList, passed and
// failed, D the count of failed right after the directory walk.
[[nodiscard]] CounterCaptions fileScanCounters(const ListCounts& counts);

// The compare commands count as the file scans, with counts taken before the comparison: workList
// right after the directory walk (D), failed right after it (F0) and after the file pass (N),
// passed (T). The entries the comparison appended count in none of them.
[[nodiscard]] CounterCaptions compareCounters(const ListCounts& counts);

} // namespace orbitest
