#pragma once

#include "AsciiCase.h"

#include <string>
#include <string_view>

namespace orbitest {

// The program names every drive by a letter, A to Z, and writes paths in the Windows form
// below the drive's root ("E:\DATA\FILE.TXT"). The rules for letters and roots live here, once.

// True when c is a drive letter: A-Z in either case.
[[nodiscard]] constexpr bool isDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The drive letter c in upper case; '\0' when c is not a drive letter.
[[nodiscard]] constexpr char upperDriveLetter(char c)
{
    return isDriveLetter(c) ? asciiUpper(c) : '\0';
}

// The root of the drive named drive, as the walks start from it: drive + ":\" ("E:\" for E).
// The letter keeps its case; a stored drive setting of two characters gives a root of two.
[[nodiscard]] inline std::string driveRoot(std::string_view drive)
{
    return std::string(drive) + ":\\";
}

[[nodiscard]] inline std::string driveRoot(char letter)
{
    return driveRoot(std::string_view(&letter, 1));
}

// Whether a drive to scan is configured: the drive setting begins with a drive letter (empty or
// NUL is no drive) and a scan root has been set from it (a settings load that failed half-way
// can leave a drive without a root, and a command must never walk from an empty one).
[[nodiscard]] constexpr bool driveConfigured(std::string_view drive, std::string_view root)
{
    return !drive.empty() && isDriveLetter(drive.front()) && !root.empty();
}

// Whether entry, as the lists hold it, is a directory: the Windows form ends a directory's path
// with '\' ("E:\DATA\"), a file's never.
[[nodiscard]] constexpr bool isDirectoryEntry(std::string_view entry)
{
    return !entry.empty() && entry.back() == '\\';
}

// The letter of the drive a root is on, as the walks name it: the root's first character ("E"
// for "E:\DATA\"); '\0' for an empty root (no drive configured).
[[nodiscard]] constexpr char driveOfRoot(std::string_view root)
{
    return root.empty() ? '\0' : root.front();
}

} // namespace orbitest
