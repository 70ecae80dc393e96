#pragma once

#include "engine/FileSystem.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orbitest {

// The names a checksum list is looked for under in a scan root, in this order: a BagIt bag's
// bagit.txt (in the root, then in a folder just below it: "*/bagit.txt"), coreutils' lists,
// the burners' own (Brasero's .checksum.*), then lists named by their ending. The names match
// without regard to case (a disc's ISO 9660 names may have been upper- or lower-cased), the
// patterns by their ending. Of several names ending alike the first in byte order is taken.
// --help, the manual and the message of a disc without a list all name them from here.
inline constexpr const char* ChecksumListNames[] = { "bagit.txt", "*/bagit.txt", "SHA256SUMS", "SHA512SUMS", "SHA1SUMS",
    "MD5SUMS", "sha256sum.txt", "md5sum.txt", ".checksum.sha256", ".checksum.sha1", ".checksum.md5", "*.sha256",
    "*.sha512", "*.sha1", "*.md5", "*.hashdeep", "B2SUMS", "*.b2" };

// The name a bag's declaration has; a list of this name is read as a bag, its folder the bag's.
inline constexpr char BagDeclarationName[] = "bagit.txt";

// The names above as a message lists them: "bagit.txt, */bagit.txt, SHA256SUMS, ..., *.b2".
[[nodiscard]] std::string checksumListNamesText();

// The forms of list this program reads, as a message names them.
[[nodiscard]] std::string checksumListFormsText();

// The files and folders of a folder (an entry ending with '\'), each sorted by name byte for
// byte, folders without their closing backslash; empty when it cannot be listed.
struct FolderListing {
    std::vector<std::string> files;
    std::vector<std::string> folders;
};
[[nodiscard]] FolderListing listFolder(FileSystem& fs, const std::string& folder);

// The name of names that wanted stands for: wanted itself, else the first that differs from it in
// case only (a disc's ISO 9660 names may have been upper- or lower-cased); empty when none does.
// A wanted that begins with '*' stands for every name that ends as the rest of it does.
[[nodiscard]] std::string matchingName(const std::vector<std::string>& names, std::string_view wanted);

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
