#pragma once

#include "engine/ScanState.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orbitest {

// What a run lost, counted from the failure records of its fail list.
struct Loss {
    long long damagedFiles = 0; // files that failed for what they hold or how they read
    std::int64_t unreadableBytes = 0; // bytes of them that could not be read (or were not, after a failure)
    long long filesOfUnknownSize = 0; // damaged files not even measured: their bytes are not in unreadableBytes
    long long uncheckedDirectories = 0; // directories whose contents were not checked
};

// The loss of the records in state.failures: damaged files are the failed files but for those
// that should be there and are not (missing, unmatched) and a checksum list's bad lines; bytes
// count from the failing block to the end of the file (the size for a file that could not be
// opened once measured); unchecked directories are the failed directories, each once.
[[nodiscard]] Loss lossOf(const ScanState& state);

// The summary of what is lost, shown after the summary of a run with failures, CR LF between
// its lines; empty when nothing is lost. Begins with LossHeading.
[[nodiscard]] std::string lossSummary(const Loss& loss);

inline constexpr std::string_view LossHeading = "What is lost:";

// The weak areas of a run, shown after what is lost: a line a file that read within the time
// limit but far slower than the rest (a SlowArea warning of failures), the file named, at most
// MaxWeakFilesNamed of them (the report names all); empty when there are none. Begins with
// WeakAreaHeading.
[[nodiscard]] std::string weakAreaSummary(const FailureLog& failures);

inline constexpr std::string_view WeakAreaHeading = "Weak areas (read in time, but far slower than the rest):";
inline constexpr std::size_t MaxWeakFilesNamed = 20;

} // namespace orbitest
