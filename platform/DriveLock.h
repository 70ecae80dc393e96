#pragma once

#include "DriveTable.h"

#include <string>
#include <variant>

namespace orbitest {

// A drive held by one run: two runs, in this process or in another, never read one drive at
// once. The lock is the kernel's (flock) on what the drive reads from:
// - an optical or removable drive, on its block device ("/dev/block/MAJ:MIN"), so that it holds
//   whether or not a disc is mounted and whichever mount point or letter names the drive;
// - any other drive, on its root directory, so that two letters mapped to one folder share it.
// The lock lasts as long as the object and ends with the process however it ends (a kill frees
// it): nothing is left behind to clean up.
class DriveLock {
public:
    DriveLock() = default;
    ~DriveLock();
    DriveLock(DriveLock&& other) noexcept;
    DriveLock& operator=(DriveLock&& other) noexcept;
    DriveLock(const DriveLock&) = delete;
    DriveLock& operator=(const DriveLock&) = delete;

    // Why a drive could not be taken: held by another run (busy), or its device or root could
    // not be opened (then the run goes on and meets the drive as it is: a drive that cannot be
    // locked is no reason not to check it, but a busy one is).
    struct Refused {
        bool busy = false;
        std::string text; // "Drive E: is busy: another run is reading it."
    };

    // Takes drive's lock without waiting. A drive without a root or device is taken trivially
    // (nothing reads it).
    [[nodiscard]] static std::variant<DriveLock, Refused> take(const Drive& drive);

    // Whether another run holds drive now (the window's drive box shows it busy); false when it
    // cannot be told.
    [[nodiscard]] static bool heldElsewhere(const Drive& drive);

private:
    explicit DriveLock(int fd)
        : m_fd(fd)
    {
    }
    int m_fd = -1;
};

} // namespace orbitest
