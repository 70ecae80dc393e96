#pragma once

#include "engine/FileSystem.h"

#include <cstddef>
#include <string>

namespace orbitest {

// The names a checksum list is looked for under in a scan root, in this order; the names match
// without regard to case (a disc's ISO 9660 names may have been upper- or lower-cased), the
// patterns by their ending. Of several names ending alike the first in byte order is taken.
inline constexpr const char* ChecksumListNames[] = { "SHA256SUMS", "SHA512SUMS", "SHA1SUMS", "MD5SUMS", "sha256sum.txt",
    "md5sum.txt", "*.sha256", "*.md5", "B2SUMS", "*.b2" };

// The names above as a message lists them: "SHA256SUMS, SHA512SUMS, ..., *.b2".
[[nodiscard]] std::string checksumListNamesText();

// The entry of the checksum list in root (a directory entry ending with '\'); empty when root
// holds none or cannot be listed. Lists root with fs, on a search of its own.
[[nodiscard]] std::string findChecksumList(FileSystem& fs, const std::string& root);

// A list is the program's input and may come from anywhere: larger ones are refused.
inline constexpr std::size_t MaxChecksumListBytes = std::size_t { 64 } << 20;

// The error text of a list larger than MaxChecksumListBytes, name as the user gave or sees it.
[[nodiscard]] std::string checksumListTooLarge(const std::string& name);

struct ChecksumListText {
    std::string text;
    std::string error; // empty when the whole list was read
};

// Reads the file at entry through fs: all of it, or an error text naming what went wrong. Only a
// regular file on its drive is read (FileSystem::openRead): a link that leaves the drive, a FIFO,
// a device is an error naming why.
[[nodiscard]] ChecksumListText readChecksumListFile(FileSystem& fs, const std::string& entry);

} // namespace orbitest
