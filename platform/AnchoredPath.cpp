#include "AnchoredPath.h"

#include "RetryOnEintr.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbitest {

namespace {

// The longest string the kernel takes as a path: PATH_MAX counts the terminating NUL.
constexpr std::size_t LongestChunk = PATH_MAX - 1;

int openRetrying(int directory, const char* path, int flags)
{
    return retryOnEintr([&] { return ::openat(directory, path, flags | O_CLOEXEC); });
}

} // namespace

AnchoredPath::AnchoredPath(const std::string& path)
    : m_directory(AT_FDCWD)
{
    if (path.size() <= LongestChunk) {
        m_rest = path.c_str();
        return;
    }
    m_chunks = path;
    std::size_t start = 0;
    while (m_chunks.size() - start > LongestChunk) {
        // The longest chunk that ends before a '/': [start, slash) is at most LongestChunk bytes.
        const std::size_t slash = m_chunks.rfind('/', start + LongestChunk);
        if (slash == std::string::npos || slash <= start) {
            m_error = ENAMETOOLONG; // one component fills the whole window: no cut can help
            return;
        }
        m_chunks[slash] = '\0';
        // O_PATH: only a place to go on from, so no read permission is needed, as in a lookup.
        const int next = openRetrying(m_directory, m_chunks.c_str() + start, O_PATH | O_DIRECTORY);
        if (next < 0) {
            m_error = errno;
            return;
        }
        if (m_directory != AT_FDCWD)
            ::close(m_directory);
        m_directory = next;
        start = slash + 1;
        while (start < m_chunks.size() && m_chunks[start] == '/')
            ++start;
    }
    // Nothing after the last cut: the path ended at a directory, which "." names.
    m_rest = start < m_chunks.size() ? m_chunks.c_str() + start : ".";
}

AnchoredPath::~AnchoredPath()
{
    if (m_directory != AT_FDCWD)
        ::close(m_directory);
}

int AnchoredPath::open(const std::string& path, int flags)
{
    int fd = -1;
    int error = 0;
    {
        const AnchoredPath anchored(path);
        if (anchored.error() != 0) {
            error = anchored.error();
        } else {
            fd = openRetrying(anchored.directory(), anchored.rest(), flags);
            error = errno;
        }
    } // closing the anchor may change errno
    if (fd < 0)
        errno = error;
    return fd;
}

bool AnchoredPath::stat(const std::string& path, struct stat& st)
{
    bool found = false;
    int error = 0;
    {
        const AnchoredPath anchored(path);
        if (anchored.error() != 0) {
            error = anchored.error();
        } else {
            found = ::fstatat(anchored.directory(), anchored.rest(), &st, 0) == 0;
            error = errno;
        }
    }
    if (!found)
        errno = error;
    return found;
}

} // namespace orbitest
