#pragma once

#include "HashAlgorithm.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbitest {

// One file a checksum list names.
struct ChecksumEntry {
    std::string name; // relative to the list's folder, '/' between parts, unescaped, normalised
    HashAlgorithm algorithm = HashAlgorithm::Sha256;
    std::string digest; // lower-case hex
    std::size_t line = 0; // 1-based line number in the list
    std::int64_t size = -1; // the file's size in bytes, where the list gives one (hashdeep's); else -1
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
    bool algorithmByLength = false; // Entry: only the checksum's length told the algorithm
};

// How the lines without a tag are read. As in coreutils, the first such line decides for the
// whole list: after HASH and one space, a name that begins with ' ' or '*' (with more after it)
// makes the list coreutils' form, where that character is the mode mark; any other makes it BSD's
// reversed form ("md5 -r"), where the whole rest is the name. A later line of the other form is
// unparsable.
enum class UntaggedForm { Undecided, Coreutils, Reversed };

// Parses one line (without its '\n') in the forms coreutils writes and reads:
//   HASH  NAME        text mode (two spaces)
//   HASH *NAME        binary mode
//   HASH NAME         one space, as BSD's "md5 -r" writes (see UntaggedForm)
//   TAG (NAME) = HASH the BSD tag form (sha256sum --tag, b2sum --tag); the name ends at the last ')'
// Leading blanks are skipped and one trailing '\r' (a list written with CR LF) is dropped. A
// leading backslash marks the escaped form: in the name "\\" stands for '\', "\n" for a
// newline and "\r" for a carriage return; any other escape makes the line unparsable.
//
// The algorithm is the tag's (MD5, SHA1, SHA256, SHA512, BLAKE2b); for a line without a tag the
// one named (the list's name says it) when its digests have the checksum's length, else the one
// algorithmOfHexLength takes. Hex digits are taken in either case.
//
// The name is normalised as the system would resolve it, without looking at any file: empty
// and "." parts are dropped ("./a", "a//b", "a/./b"), and "x/.." parts cancel, so "a/../b"
// names "b". A ".." with nothing before it to cancel stays, so such a name never stands for a
// file below the list's folder; a leading '/' and a trailing '/' stay too. A name that
// normalises to nothing makes the line unparsable.
//
// form is read and updated as the list's lines go by (see UntaggedForm).
[[nodiscard]] ChecksumLine parseChecksumLine(
    std::string_view line, UntaggedForm& form, std::optional<HashAlgorithm> named = std::nullopt);
// One line on its own: the first line of a list whose name says no algorithm.
[[nodiscard]] ChecksumLine parseChecksumLine(std::string_view line);

// Of a list's lines that are not checksum lines, this many are kept by number; the rest are
// counted only, so a list of bad lines takes little more memory than its text.
inline constexpr std::size_t KeptUnparsableLines = 100;

// The form a whole list has.
enum class ChecksumListForm {
    Coreutils, // coreutils' lines, BSD's tags and md5 -r lines
    Hashdeep, // a hashdeep list: "%%%% HASHDEEP-1.0", its column line, then one line a file
};

struct ChecksumList {
    ChecksumListForm form = ChecksumListForm::Coreutils;
    std::vector<ChecksumEntry> entries; // in list order; a hashdeep line gives one a checksum it holds
    std::vector<std::size_t> unparsable; // the numbers of the first KeptUnparsableLines such lines
    std::size_t unparsableCount = 0; // lines that are not checksum lines, all of them
    std::vector<HashAlgorithm> assumedByLength; // taken from a checksum's length alone, each once
    std::vector<std::string> uncheckedColumns; // hashdeep: columns of checksums this program does not compute
};

// Parses a whole list, line by line ('\n' ends a line; the last line needs none). fileName is
// the list's own file name, for the algorithm it says (algorithmOfListName).
//
// A list whose first line is "%%%% HASHDEEP-1.0" is a hashdeep list: its "%%%% " line names the
// columns ("size,md5,sha256,filename"), "##" lines are comments, and every other line gives a
// file's size and checksums, separated by commas, its name last (a name may hold commas). Of
// the checksums, md5, sha1 and sha256 are read; a column of another (tiger, whirlpool) is named in
// uncheckedColumns, and a line none of whose checksums can be read is not a checksum line.
// Names below the folder of the list's "## Invoked from: DIR" line are taken relative to it (as
// hashdeep writes them unless told -l); other absolute names never stand for a file of the disc.
[[nodiscard]] ChecksumList parseChecksumList(std::string_view text, std::string_view fileName = {});

// hex in lower case, as lists are compared; and whether text is hex digits only.
[[nodiscard]] std::string lowerHex(std::string_view hex);
[[nodiscard]] bool isHexText(std::string_view text);

// One line of a list as sha256sum writes it: "HASH  NAME\n", or "\HASH  NAME\n" with the name
// escaped as above when it holds a backslash, a newline or a carriage return.
[[nodiscard]] std::string checksumLine(std::string_view digest, std::string_view name);

// hashdeep's list as "hashdeep -l -r -c ALGORITHM ." writes it in the folder the names are
// relative to: the header, the column line ("%%%% size,sha256,filename") and comments, then one
// line a file (hashdeepLine). Only md5, sha1 and sha256 are hashdeep's (canWriteHashdeep).
[[nodiscard]] bool canWriteHashdeep(HashAlgorithm algorithm);
[[nodiscard]] std::string hashdeepHeader(HashAlgorithm algorithm, std::string_view madeBy);
// "SIZE,HASH,./NAME\n"; a name holding a line break cannot stand in such a list (callers leave it
// out: hasLineBreak).
[[nodiscard]] std::string hashdeepLine(std::int64_t size, std::string_view digest, std::string_view name);
[[nodiscard]] bool hasLineBreak(std::string_view name);

} // namespace orbitest
