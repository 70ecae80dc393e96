#include "LinuxOpenFile.h"

#include "AnchoredPath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbitest {

namespace {

constexpr int ReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

} // namespace

std::unique_ptr<LinuxOpenFile> LinuxOpenFile::open(const std::string& nativePath)
{
    const int fd = AnchoredPath::open(nativePath, ReadFlags);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<LinuxOpenFile>(new LinuxOpenFile(fd));
}

std::unique_ptr<LinuxOpenFile> LinuxOpenFile::openAt(int directoryFd, const char* name)
{
    int fd;
    do {
        fd = ::openat(directoryFd, name, ReadFlags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<LinuxOpenFile>(new LinuxOpenFile(fd));
}

LinuxOpenFile::~LinuxOpenFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::optional<std::int64_t> LinuxOpenFile::size()
{
    if (m_fd < 0)
        return std::nullopt;
    struct stat st { };
    if (::fstat(m_fd, &st) != 0)
        return std::nullopt;
    if (!S_ISREG(st.st_mode))
        return 0;
    return static_cast<std::int64_t>(st.st_size);
}

std::int64_t LinuxOpenFile::read(char* buffer, std::size_t length)
{
    if (m_fd < 0)
        return -1;
    ssize_t count;
    do {
        count = ::read(m_fd, buffer, length);
    } while (count < 0 && errno == EINTR);
    return count < 0 ? -1 : static_cast<std::int64_t>(count);
}

bool LinuxOpenFile::close()
{
    if (m_fd < 0)
        return false;
    const int fd = m_fd;
    m_fd = -1;
    // On Linux the descriptor is gone after close(2) whatever it returns, so it is never
    // closed a second time; a failure is still reported, as the file's read may be incomplete.
    return ::close(fd) == 0;
}

} // namespace orbitest
