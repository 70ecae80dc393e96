#pragma once

#include <poll.h>
#include <vector>

struct udev;
struct udev_monitor;

namespace orbitest {

// What wakes a checking station when a disc may have gone in or out of a drive:
// - a mount or an unmount anywhere (the kernel marks /proc/self/mountinfo as changed);
// - an event of a block device (libudev's monitor of the kernel's uevents: a medium changed in
//   an optical drive, a loop device attached or detached);
// - else the time passing, for drives that announce nothing: the caller asks each drive again.
// Each source that cannot be opened is left out; the time always remains.
class DriveEvents {
public:
    DriveEvents();
    ~DriveEvents();
    DriveEvents(const DriveEvents&) = delete;
    DriveEvents& operator=(const DriveEvents&) = delete;

    // Waits until an event comes, one of extra has something (its revents are set then; the
    // children's pipes of a station), or timeoutMs passes. Events are taken in and dropped: the
    // caller looks at every drive after each wait. EINTR (a stop signal) ends the wait early.
    void wait(int timeoutMs, std::vector<pollfd>& extra);

private:
    int m_mountInfo = -1;
    struct udev* m_udev = nullptr;
    struct udev_monitor* m_monitor = nullptr;
};

} // namespace orbitest
