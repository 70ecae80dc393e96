#pragma once

#include "commands/rescue/RescueTarget.h"

#include <memory>
#include <string>
#include <sys/types.h>

namespace orbitest {

// The folder a rescue writes into, on Linux. Relative paths in the program's Windows form are
// translated as every path of the program is (NativeNames.h) and walked one directory at a time
// from the folder's own descriptor: every directory is opened with O_NOFOLLOW (a link met on the
// way fails the call with ELOOP, so nothing is ever written through one), "." and ".." are no
// names, and every directory opened is checked not to be the drive being rescued (its root, or
// any directory of the same file system when the drive is a mount of its own).
class RescueTargetFolder final : public RescueTarget {
public:
    struct Opening {
        std::unique_ptr<RescueTargetFolder> folder; // set when the folder can be used
        bool onDrive = false; // refused: the folder lies on the drive being rescued
        bool busy = false; // refused: another rescue writes into the folder now
        std::string error; // why not, in words
    };

    // Opens the folder at path (created when missing, its parent must exist) for a rescue of the
    // drive whose native root is driveRoot. Refused (onDrive) when the folder is the drive's root
    // or lies beneath it, or lies on the drive's own file system where the drive is a mount.
    [[nodiscard]] static Opening open(const std::string& path, const std::string& driveRoot);

    ~RescueTargetFolder() override;
    RescueTargetFolder(const RescueTargetFolder&) = delete;
    RescueTargetFolder& operator=(const RescueTargetFolder&) = delete;

    [[nodiscard]] TargetEntry look(const std::string& path) override;
    [[nodiscard]] TargetError makeDirectory(const std::string& path) override;
    [[nodiscard]] std::unique_ptr<TargetFile> openFile(
        const std::string& path, bool existing, TargetError& error) override;
    [[nodiscard]] std::optional<std::string> readText(
        const std::string& path, std::size_t maxBytes, TargetError& error) override;
    [[nodiscard]] TargetError replaceText(const std::string& path, const std::string& text) override;
    [[nodiscard]] std::unique_ptr<RecordFile> openRecord(TargetError& error) override;
    [[nodiscard]] TargetError syncWritten() override;
    [[nodiscard]] TargetError remove(const std::string& path) override;
    [[nodiscard]] std::string displayPath(const std::string& path) const override;
    [[nodiscard]] TargetNamer namer() const override;

private:
    struct FileSystemPlace {
        dev_t device = 0;
        std::string path; // from the file system's own root; empty when it cannot be told
    };
    struct DriveIdentity {
        dev_t device = 0;
        ino_t inode = 0;
        bool mount = false; // the root is the root of a file system of its own
    };
    struct Place; // the directory a path's last name lies in, and that name

    RescueTargetFolder(int fd, std::string path, DriveIdentity drive, FileSystemPlace drivePlace);
    // The directory holding path's last name (created when create is set), or an error.
    [[nodiscard]] TargetError place(const std::string& path, bool create, Place& out);
    // True when directory lies on the drive: it or a directory above it is the drive's root (or
    // of the drive's file system, where the drive is a mount of its own), however it was reached,
    // or it lies below the drive's root in the drive's file system (a bind mount of a folder of it).
    [[nodiscard]] bool liesOnDrive(int directory) const;
    [[nodiscard]] static FileSystemPlace placeInFileSystem(int directory);
    [[nodiscard]] TargetError failure(int error, const std::string& path) const;

    int m_fd;
    std::string m_path;
    DriveIdentity m_drive;
    FileSystemPlace m_drivePlace;
    std::string m_cachedDirectory; // the relative native directory last placed in, and its descriptor
    int m_cachedFd = -1;
};

} // namespace orbitest
