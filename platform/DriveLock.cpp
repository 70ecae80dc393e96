#include "DriveLock.h"

#include "RetryOnEintr.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace orbitest {
namespace {

// What a drive's lock is taken on: its block device where it has one, else its root.
std::string lockTarget(const Drive& drive)
{
    if (!drive.device.empty())
        return "/dev/block/" + drive.device;
    return drive.root;
}

int openTarget(const std::string& target)
{
    // O_NONBLOCK: an optical drive without a disc opens at once instead of waiting for a tray.
    // The descriptor is only ever locked, never read.
    return retryOnEintr([&] { return ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
}

std::string busyText(const Drive& drive)
{
    return std::string("Drive ") + drive.letter + ": is busy: another run is reading it.";
}

} // namespace

DriveLock::~DriveLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

DriveLock::DriveLock(DriveLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{
}

DriveLock& DriveLock::operator=(DriveLock&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

std::variant<DriveLock, DriveLock::Refused> DriveLock::take(const Drive& drive)
{
    const std::string target = lockTarget(drive);
    if (target.empty())
        return DriveLock();
    const int fd = openTarget(target);
    if (fd < 0)
        return Refused { false, std::string("Drive ") + drive.letter + ": cannot be locked: " + std::strerror(errno) };
    if (retryOnEintr([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Refused { true, busyText(drive) };
        return Refused { false, std::string("Drive ") + drive.letter + ": cannot be locked: " + std::strerror(error) };
    }
    return DriveLock(fd);
}

bool DriveLock::heldElsewhere(const Drive& drive)
{
    const std::string target = lockTarget(drive);
    if (target.empty())
        return false;
    const int fd = openTarget(target);
    if (fd < 0)
        return false;
    // A shared lock is refused only while someone holds the exclusive one; it is let go at once.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

} // namespace orbitest
