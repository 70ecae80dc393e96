#include "ChecksumListInput.h"

#include "checksums/ChecksumListFile.h"
#include "platform/RetryOnEintr.h"
#include "report/file/OutputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orbitest::cli {

namespace {

constexpr int StopPollMs = 100;

ListInput failed(ListInput::Outcome outcome, std::string error)
{
    ListInput input;
    input.outcome = outcome;
    input.error = std::move(error);
    return input;
}

std::string reason(int error)
{
    return std::strerror(error);
}

// Opens the list: the descriptor a name stands for as a copy of its own, any other name without
// blocking (a FIFO opens at once, whether a writer is there or not). -1 with errno set.
int openList(const std::string& path)
{
    if (const auto fd = descriptorNamed(path))
        return ::fcntl(*fd, F_DUPFD_CLOEXEC, 3);
    return retryOnEintr([&] { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
}

// Waits until fd has bytes or its end to give. 0, ECANCELED when stop said so, or poll's error.
int waitReadable(int fd, const std::function<bool()>& stop)
{
    pollfd watched { fd, POLLIN, 0 };
    for (;;) {
        const int ready = ::poll(&watched, 1, StopPollMs);
        if (ready > 0)
            return 0;
        if (ready < 0 && errno != EINTR)
            return errno;
        if (stop && stop())
            return ECANCELED;
    }
}

// Reads fd to its end into text, at most MaxChecksumListBytes. 0, EFBIG for a larger list,
// ECANCELED when stopped, ENOMEM, or the read's error.
int readAll(int fd, std::string& text, const std::function<bool()>& stop)
{
    std::vector<char> block(std::size_t { 1 } << 16);
    for (;;) {
        // A FIFO whose writer has not come yet reads as its end: poll first, which waits for it.
        if (const int error = waitReadable(fd, stop); error != 0)
            return error;
        const ssize_t count = ::read(fd, block.data(), block.size());
        if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (count < 0)
            return errno;
        if (count == 0)
            return 0;
        if (text.size() + static_cast<std::size_t>(count) > MaxChecksumListBytes)
            return EFBIG;
        try {
            text.append(block.data(), static_cast<std::size_t>(count));
        } catch (const std::bad_alloc&) {
            return ENOMEM;
        }
    }
}

} // namespace

ListInput readNamedChecksumList(const std::string& path, const std::string& name, const std::function<bool()>& stop)
{
    const int fd = openList(path);
    if (fd < 0) {
        const int error = errno;
        const auto outcome = error == ENOENT || error == ENOTDIR || error == EBADF ? ListInput::Outcome::NotThere
                                                                                   : ListInput::Outcome::Unreadable;
        return failed(outcome, "Cannot open the checksum list " + name + ": " + reason(error) + ".");
    }
    struct stat st { };
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return failed(
            ListInput::Outcome::NotThere, "Cannot open the checksum list " + name + ": " + reason(EISDIR) + ".");
    }
    ListInput input;
    const int error = readAll(fd, input.text, stop);
    ::close(fd);
    if (error == 0)
        return input;
    if (error == ECANCELED)
        return failed(ListInput::Outcome::Stopped, "Stopped while waiting for the checksum list " + name + ".");
    if (error == EFBIG)
        return failed(ListInput::Outcome::Unreadable, checksumListTooLarge(name));
    return failed(ListInput::Outcome::Unreadable, "Cannot read the checksum list " + name + ": " + reason(error) + ".");
}

} // namespace orbitest::cli
