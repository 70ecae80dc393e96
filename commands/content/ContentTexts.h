#pragma once

// The content commands' own texts, in the style of the scan commands' (CommandTexts.h).

namespace orbitest {

inline constexpr char VerifyActivity[] = "Doing VERIFY scan ...";
inline constexpr char ChecksumListActivity[] = "Doing CHECKSUM scan ...";
inline constexpr char ContentCompareActivity[] = "Doing CONTENT COMPARE scan ...";
inline constexpr char LookingForMissingActivity[] = "Looking for missing files ...";

} // namespace orbitest
