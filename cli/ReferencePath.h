#pragma once

#include "platform/DriveTable.h"

#include <string>

namespace orbitest::cli {

struct ResolvedReference {
    std::string windowsPath; // "C:\" for a drive root, "C:\Data\Disc1" below it; empty on error
    std::string error; // why the reference cannot be used
};

// Turns --reference into the form the window's directory tree shows. A Windows-form path
// ("c:\\data\\", "C:\\Data") keeps its path and gets an upper-case letter and no trailing
// backslash; its "." and ".." are worked out among the drive's folders, and one that would lead
// above the drive's root is refused. A native absolute path is read where it really is: its
// symbolic links are resolved first, then it is written in the form of the drive whose root
// (at its real place too) is the longest prefix of that place. Either way it must name an
// existing directory (links followed) on a ready drive of the table.
[[nodiscard]] ResolvedReference resolveReference(const DriveTable& drives, const std::string& given);

struct ResolvedFile {
    std::string windowsPath; // empty on error
    std::string nativePath; // absolute
    std::string error;
};

// A file named on the command line (--manifest, --output), which need not exist: a Windows-form
// path as written (its letter upper-cased) on a drive of the table, or a native path (relative
// to the working directory) in the form of the drive whose root is its longest prefix.
[[nodiscard]] ResolvedFile resolveFile(const DriveTable& drives, const std::string& option, const std::string& given);

} // namespace orbitest::cli
