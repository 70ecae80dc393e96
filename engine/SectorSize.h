#pragma once

#include <cstdint>

namespace orbitest {

// A disc's data sector, 2048 bytes: the block the file pass reads a file in, the unit of a
// rescue's and a surface scan's every read, mark and map boundary (but the end of a file whose
// size is not a multiple of it), and the sector a surface scan's ranges count.
inline constexpr std::int64_t SectorSize = 2048;

} // namespace orbitest
