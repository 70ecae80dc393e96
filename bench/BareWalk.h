#pragma once

#include <cstdint>
#include <string>

namespace orbitest::bench {

struct BareResult {
    std::int64_t files = 0;
    std::int64_t bytes = 0;
};

// The yardsticks: a breadth-first walk with plain system calls over the native tree at root.
// readAll: open every file and read it in 2048-byte blocks; otherwise open, fstat and close.
// dropCache (with readAll): drop each file's cached pages before its read, as the full pass does,
// so the bytes come from the disc.
BareResult bareWalk(const std::string& root, bool readAll, bool dropCache = false);

} // namespace orbitest::bench
