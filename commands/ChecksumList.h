#pragma once

#include "HashAlgorithm.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orbitest {

// One file a checksum list names.
struct ChecksumEntry {
    std::string name; // relative to the list's folder, '/' between parts, unescaped, no leading "./"
    HashAlgorithm algorithm = HashAlgorithm::Sha256;
    std::string digest; // lower-case hex
    std::size_t line = 0; // 1-based line number in the list
};

// What one line of a list holds.
enum class ChecksumLineKind {
    Entry, // a checksum and a name
    Ignored, // an empty line or a comment ('#' first), as coreutils skips them
    Unparsable, // anything else: reported, and counted as a failure
};

struct ChecksumLine {
    ChecksumLineKind kind = ChecksumLineKind::Unparsable;
    ChecksumEntry entry; // for Entry
};

// Parses one line (without its '\n') in the forms coreutils writes and reads:
//   HASH  NAME        text mode (two spaces)
//   HASH *NAME        binary mode
//   HASH NAME         one space, as BSD's "md5 -r" writes (a name beginning with ' ' or '*' is
//                     read as above, as coreutils does)
//   TAG (NAME) = HASH the BSD tag form (sha256sum --tag); the name ends at the last ')'
// Leading blanks are skipped and one trailing '\r' (a list written with CR LF) is dropped. A
// leading backslash marks the escaped form: in the name "\\" stands for '\', "\n" for a
// newline and "\r" for a carriage return; any other escape makes the line unparsable. The
// algorithm is the tag's (MD5, SHA1, SHA256, SHA512), else the one whose digests have the
// hash's length (32, 40, 64, 128 hex digits); hex digits are taken in either case. Leading
// "./" parts of the name are dropped, so "./a/b" and "a/b" name the same file; nothing else
// of the name is changed.
[[nodiscard]] ChecksumLine parseChecksumLine(std::string_view line);

struct ChecksumList {
    std::vector<ChecksumEntry> entries; // in list order
    std::vector<std::size_t> unparsable; // line numbers of lines that are not checksum lines
};

// Parses a whole list, line by line ('\n' ends a line; the last line needs none).
[[nodiscard]] ChecksumList parseChecksumList(std::string_view text);

// One line of a list as sha256sum writes it: "HASH  NAME\n", or "\HASH  NAME\n" with the name
// escaped as above when it holds a backslash, a newline or a carriage return.
[[nodiscard]] std::string checksumLine(std::string_view digest, std::string_view name);

} // namespace orbitest
