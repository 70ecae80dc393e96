#pragma once

#include "ScanRecord.h"

#include <cstddef>
#include <optional>
#include <string>

namespace orbitest {

// A scan's read profile as the catalogue stores it: at most MaxStoredBins bins of four bytes
// each behind a header of 16, so that a scan's profile never takes more than 4 KiB. The rate
// keeps 0.07% of its value, the slowest read a fifth of an octave, the three marks exactly.
inline constexpr std::size_t MaxStoredBins = 1020;
inline constexpr std::size_t MaxStoredProfileBytes = 4096;

// The profile with neighbouring bins merged (k at a time) until at most MaxStoredBins are left:
// a merged bin's rate is that of its bins' reads together, its marks the union of theirs.
[[nodiscard]] RecordedProfile boundedProfile(RecordedProfile profile);

// The bytes stored for profile (bounded first); decodeProfile gives it back, to the precision
// above; nullopt for bytes that are not such a profile.
[[nodiscard]] std::string encodeProfile(const RecordedProfile& profile);
[[nodiscard]] std::optional<RecordedProfile> decodeProfile(const std::string& bytes);

} // namespace orbitest
