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

// The directory-structure scan: P = count of workList (the root included), F = count of failed.
[[nodiscard]] CounterCaptions directoryScanCounters(long long p, long long f);

// The size and full scans, after the file pass: P, T and F the counts of workList, passed and
// failed, D the count of failed right after the directory walk.
[[nodiscard]] CounterCaptions fileScanCounters(long long p, long long t, long long f, long long d);

// The compare commands: D = count of workList and F0 = count of failed after the directory
// walk, N = count of failed after the file pass, T = count of passed. The entries the
// comparison appended count in none of them.
[[nodiscard]] CounterCaptions compareCounters(long long d, long long f0, long long n, long long t);

} // namespace orbitest
