#pragma once

#include <cstdint>
#include <string>

namespace orbitest::bench {

struct TreeShape {
    int topDirectories = 15; // below the root
    int subDirectories = 19; // below each top directory: 15 + 15 * 19 = 300 directories
    int filesPerDirectory = 60; // 301 * 60 = 18,060 files
    std::int64_t meanFileSize = 50'000; // sizes spread evenly over 0 .. 2 * mean
};

// Builds the tree under dir unless a tree of the same shape is already there (a stamp file
// records the shape), so repeated runs measure, not generate. Returns the bytes of all files.
std::int64_t ensureTree(const std::string& dir, const TreeShape& shape);

} // namespace orbitest::bench
