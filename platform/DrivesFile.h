#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orbitest {

// One drive letter mapped to a native directory by the user or by code.
struct DriveMapping {
    char letter = 0; // upper case, 'A'..'Z'
    std::string directory; // absolute native directory, without a trailing '/' (except "/")
};

// What the user's drives file says: the mappings in file order, and one warning for every line
// that could not be used. A malformed line is skipped and reported; it never stops the others.
struct DrivesFile {
    std::vector<DriveMapping> mappings;
    std::vector<std::string> warnings;
};

// Parses the text of the drives file: one "X=/some/directory" a line. Blank lines and lines
// starting with '#' are ignored; white space around the letter and the directory is dropped,
// and so is a trailing CR. The letter may be given in either case. A line is malformed when it
// has no '=', when the part before it is not one letter A-Z, or when the directory is empty or
// not absolute, and a line that holds a NUL byte (even a comment) is refused as a whole; each
// warning names the line number and says what is wrong. When a letter is mapped twice the later
// line wins, with a warning.
[[nodiscard]] DrivesFile parseDrivesFile(std::string_view text);

// The directory in the form a drive root keeps: trailing slashes dropped, "/" stays "/".
[[nodiscard]] std::string normalizedDirectory(std::string_view directory);

} // namespace orbitest
