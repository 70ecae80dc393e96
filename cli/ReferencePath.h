#pragma once

#include "platform/DriveTable.h"

#include <optional>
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
// existing directory (links followed) on a ready drive of the table. A Windows-form reference
// that is, or lies below, a link leading off its drive is refused: a disc's link never takes a
// command to files that are not on it.
[[nodiscard]] ResolvedReference resolveReference(const DriveTable& drives, const std::string& given);

// Whether the place native leads to, its links followed (of a name that does not exist, its
// folder's), lies below the real place of drive's root: a link on a drive may lead elsewhere on
// it, never off it. Of a dangling link, its folder is taken: nothing can be read through it,
// and nothing is ever written through a link.
[[nodiscard]] bool staysOnDrive(const Drive& drive, const std::string& native);

struct ResolvedFile {
    std::string windowsPath; // empty on error
    std::string nativePath; // absolute
    bool windowsForm = false; // given in Windows form, so a path on a drive like a disc's own files
    std::string error;
};

// A file named on the command line (--manifest, --output), which need not exist: a Windows-form
// path (its letter upper-cased, its "." and ".." worked out) on a drive of the table, or a native
// path (relative to the working directory) in the form of the drive whose root is its longest
// prefix. A Windows-form path whose ".." would lead above its drive's root, or that leads off
// the drive through a symbolic link (the file's own, or a folder's on the way), is refused.
[[nodiscard]] ResolvedFile resolveFile(const DriveTable& drives, const std::string& option, const std::string& given);

// The entry of the file at nativePath on the drive of letter ("X:\SHA256SUMS") when its folder,
// links resolved, lies on that drive, recognised by the device and inode of the drive's root: so
// also when nativePath reached it through another letter mapped to the same folder, a link or a
// second mount. nullopt when it does not lie on that drive.
[[nodiscard]] std::optional<std::string> entryOnDrive(
    const DriveTable& drives, char letter, const std::string& nativePath);

} // namespace orbitest::cli
