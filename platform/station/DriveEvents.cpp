/*
 * Sleeps in one poll on two kernel sources of its own plus the descriptors the caller passes in.
 * The constructor opens the sources, wait polls whichever of them opened, and the destructor gives
 * them back. An event only ends the sleep; what it was about is not passed on.
 */
#include "DriveEvents.h"

#include "platform/RetryOnEintr.h"

#include <fcntl.h>
#include <libudev.h>
#include <unistd.h>

namespace orbitest {

DriveEvents::DriveEvents()
{
    m_mountInfo = retryOnEintr([] { return ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC); });
    m_udev = udev_new();
    if (m_udev) {
        // The kernel's own events: they come also where no udev daemon runs (a container, a
        // minimal station).
        m_monitor = udev_monitor_new_from_netlink(m_udev, "kernel");
        if (m_monitor
            && (udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "block", nullptr) < 0
                || udev_monitor_enable_receiving(m_monitor) < 0)) {
            // A monitor that could not be fully set up is dropped here, so wait and the destructor
            // need only test the pointer.
            udev_monitor_unref(m_monitor);
            m_monitor = nullptr;
        }
    }
}

DriveEvents::~DriveEvents()
{
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
    if (m_mountInfo >= 0)
        ::close(m_mountInfo);
}

void DriveEvents::wait(int timeoutMs, std::vector<pollfd>& extra)
{
    std::vector<pollfd> fds = extra;
    const std::size_t own = fds.size();
    if (m_mountInfo >= 0)
        fds.push_back({ m_mountInfo, POLLPRI, 0 });
    if (m_monitor)
        fds.push_back({ udev_monitor_get_fd(m_monitor), POLLIN, 0 });
    for (pollfd& fd : fds)
        fd.revents = 0;
    const int ready = ::poll(fds.data(), fds.size(), timeoutMs);
    // Copied before the early return, so that after a timeout or EINTR the caller finds zeros and
    // not the revents of an earlier wait.
    for (std::size_t i = 0; i < own; ++i)
        extra[i].revents = fds[i].revents;
    if (ready <= 0)
        return;
    for (std::size_t i = own; i < fds.size(); ++i) {
        if (fds[i].revents == 0)
            continue;
        if (fds[i].fd == m_mountInfo) {
            // Reading the file again from its start is what clears the mark.
            char buffer[4096];
            ::lseek(m_mountInfo, 0, SEEK_SET);
            while (::read(m_mountInfo, buffer, sizeof buffer) > 0) { }
        } else if (udev_device* device = udev_monitor_receive_device(m_monitor)) {
            // One event is taken per wait; others still queued make the next poll return at once.
            udev_device_unref(device);
        }
    }
}

} // namespace orbitest
