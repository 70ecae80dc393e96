#pragma once

#include <string>
#include <string_view>

namespace orbitest {

// Entries and the names a checksum list gives them. Entries have the program's Windows form,
// in which the listing reports a backslash inside a native name as U+F05C; a list names files
// as coreutils does, relative to the scan root with '/' between parts and the native bytes.

// The name entry has in a list made at root: the part after root, every '\' turned into '/'
// and every U+F05C into '\'. Expects entry to begin with root (which ends with '\').
[[nodiscard]] std::string listName(std::string_view entry, std::string_view root);

// True when entry holds U+F05C, the listing's stand-in for a backslash in a native name.
[[nodiscard]] bool hasEscapedBackslash(std::string_view entry);

// The name entry has in a list made at root when its U+F05C characters are the native name's
// own (a native name may hold U+F05C itself, which the listing cannot tell from a backslash):
// listName with every U+F05C kept.
[[nodiscard]] std::string literalListName(std::string_view entry, std::string_view root);

// The entry a list's name stands for below root: the reverse of listName.
[[nodiscard]] std::string entryOfListName(std::string_view root, std::string_view name);

// True when entry lies below root (root ends with '\'), compared byte for byte after the drive
// letter, which matches without regard to case.
[[nodiscard]] bool isBelow(std::string_view entry, std::string_view root);

} // namespace orbitest
