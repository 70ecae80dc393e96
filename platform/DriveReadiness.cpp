/*
 * Turns the state of a drive's root into an error number and a message, testing the letter, then
 * the mapping, then the folder itself, and stopping at the first that fails.
 */
#include "DriveReadiness.h"

#include "engine/DriveLetters.h"
#include "engine/FileSystem.h"

#include <cerrno>
#include <sys/stat.h>

namespace orbitest {

namespace {

constexpr int InvalidDrive = 15;

DriveNotReady notReady(char letter, int error, const std::string& why)
{
    return { error,
        std::string("Drive ") + letter + ": is not ready: " + why + " (I/O error " + std::to_string(error) + ")" };
}

} // namespace

std::optional<DriveNotReady> driveNotReady(const DriveTable& drives, char letter)
{
    const char upper = upperDriveLetter(letter);
    // A zero upper stands for a character that is no drive letter; the message then shows it as
    // given.
    const Drive* drive = upper ? drives.find(upper) : nullptr;
    if (!drive)
        return notReady(upper ? upper : letter, InvalidDrive, "no disc and no folder is mapped to it");
    if (drive->root.empty())
        return notReady(upper, WinError::NotReady,
            drive->kind == DriveKind::Optical ? "no disc is mounted in it" : "nothing is mounted on it");
    struct stat st { };
    if (::stat(drive->root.c_str(), &st) != 0) {
        // Another errno, such as EACCES, does not prove the root absent, so the drive is not
        // reported.
        if (errno == ENOENT || errno == ENOTDIR)
            return notReady(upper, WinError::PathNotFound, drive->root + " is not there");
        return std::nullopt;
    }
    if (!S_ISDIR(st.st_mode))
        return notReady(upper, WinError::PathNotFound, drive->root + " is not a folder");
    return std::nullopt;
}

} // namespace orbitest
