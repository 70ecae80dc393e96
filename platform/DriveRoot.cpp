#include "DriveRoot.h"

#include "AnchoredPath.h"
#include "RetryOnEintr.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string_view>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace orbitest {

namespace {

// As many links as the kernel follows in one lookup.
constexpr int MaxLinks = 40;
// How often a lookup interrupted by a rename or a mount (EAGAIN) is made again.
constexpr int RaceAttempts = 16;

// False once the kernel has said that it has no openat2 (or a filter refuses it): every lookup
// then walks.
std::atomic<bool> g_kernelResolves { true };

// A descriptor owned by one walk; -1 stands for the root, which the walk does not own.
class WalkDescriptor {
public:
    WalkDescriptor() = default;
    ~WalkDescriptor() { reset(); }
    WalkDescriptor(const WalkDescriptor&) = delete;
    WalkDescriptor& operator=(const WalkDescriptor&) = delete;

    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    [[nodiscard]] int at(int rootFd) const { return m_fd >= 0 ? m_fd : rootFd; }

private:
    int m_fd = -1;
};

std::string_view withoutLeadingSlashes(std::string_view path)
{
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    return path;
}

// Appends the components of path (empty ones and "." left out) to pending so that the first
// comes off its back first.
void pushComponents(std::vector<std::string>& pending, std::string_view path)
{
    std::vector<std::string_view> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view name = path.substr(start, end - start);
        if (!name.empty() && name != ".")
            names.push_back(name);
        start = end + 1;
    }
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        pending.emplace_back(*it);
}

// The target of the link name in directory: 1 with target set, 0 when name is not a link, -1 with
// errno set when it cannot be read (ENOENT: nothing is there).
int readLink(int directory, const std::string& name, std::string& target)
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlinkat(directory, name.c_str(), buffer, sizeof buffer);
    if (length < 0)
        return errno == EINVAL ? 0 : -1;
    if (static_cast<std::size_t>(length) >= sizeof buffer) {
        errno = ENAMETOOLONG;
        return -1;
    }
    target.assign(buffer, static_cast<std::size_t>(length));
    return 1;
}

int openat2Call(int directory, const char* path, const open_how& how)
{
    int fd = -1;
    for (int attempt = 0; attempt < RaceAttempts; ++attempt) {
        fd = retryOnEintr([&] { return static_cast<int>(::syscall(SYS_openat2, directory, path, &how, sizeof how)); });
        if (fd >= 0 || errno != EAGAIN)
            break;
    }
    return fd;
}

// True when a failure of openat2 says that the call itself is not there: ENOSYS, or EPERM from a
// system-call filter, which refuses even the plainest lookup.
bool openat2Missing(int error, int rootFd)
{
    if (error == ENOSYS)
        return true;
    if (error != EPERM)
        return false;
    open_how plain {};
    plain.flags = O_PATH | O_CLOEXEC;
    const int fd = openat2Call(rootFd, ".", plain);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EPERM || errno == ENOSYS;
}

} // namespace

DriveRoot::DriveRoot(std::string nativeRoot)
    : m_path(std::move(nativeRoot))
{
    m_wholeFileSystem = !m_path.empty() && m_path.find_first_not_of('/') == std::string::npos;
    m_fd = AnchoredPath::open(m_path, O_PATH | O_DIRECTORY);
}

DriveRoot::~DriveRoot()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int DriveRoot::open(const std::string& relative, int flags, bool followLast) const
{
    if (!valid()) {
        errno = EBADF;
        return -1;
    }
    // The kernel takes no path of PATH_MAX bytes or more in one call; the walk takes any.
    if (relative.size() < PATH_MAX && g_kernelResolves.load(std::memory_order_relaxed)) {
        const int fd = openByKernel(relative, flags, followLast);
        // EPERM for O_NOATIME is the kernel's answer about the file, not about the call; ENOSYS
        // is the call's whatever the flags.
        const bool fileRefusedNoAtime = errno == EPERM && (flags & O_NOATIME) != 0;
        if (fd >= 0 || fileRefusedNoAtime || !openat2Missing(errno, m_fd))
            return fd;
        g_kernelResolves.store(false, std::memory_order_relaxed);
    }
    return openByWalk(relative, flags, followLast);
}

void DriveRoot::setKernelResolution(bool enabled)
{
    g_kernelResolves.store(enabled, std::memory_order_relaxed);
}

bool DriveRoot::kernelResolution()
{
    return g_kernelResolves.load(std::memory_order_relaxed);
}

int DriveRoot::openByKernel(const std::string& relative, int flags, bool followLast) const
{
    const std::string_view below = withoutLeadingSlashes(relative);
    const std::string path = below.empty() ? std::string(".") : std::string(below);
    open_how how {};
    how.flags = static_cast<unsigned int>(flags | O_CLOEXEC | (followLast ? 0 : O_NOFOLLOW));
    how.resolve = (m_wholeFileSystem ? RESOLVE_IN_ROOT : RESOLVE_BENEATH) | RESOLVE_NO_MAGICLINKS;
    const int fd = openat2Call(m_fd, path.c_str(), how);
    if (fd >= 0 || errno != ELOOP)
        return fd;
    // A magic link fails with ELOOP here, as too many links do. Without RESOLVE_NO_MAGICLINKS a
    // lookup confined to the root still refuses to jump through one, with EXDEV: that tells them
    // apart. Nothing is opened for reading either way (O_PATH).
    open_how probe = how;
    probe.flags = static_cast<std::uint64_t>(O_PATH | O_CLOEXEC | (followLast ? 0 : O_NOFOLLOW));
    probe.resolve &= ~static_cast<std::uint64_t>(RESOLVE_NO_MAGICLINKS);
    const int probeFd = openat2Call(m_fd, path.c_str(), probe);
    const int probeError = errno;
    if (probeFd >= 0)
        ::close(probeFd);
    errno = probeFd < 0 && probeError == EXDEV ? EXDEV : ELOOP;
    return -1;
}

int DriveRoot::openByWalk(const std::string& relative, int flags, bool followLast) const
{
    if (!valid()) {
        errno = EBADF;
        return -1;
    }
    std::vector<std::string> pending; // the components still to resolve, the next one last
    pushComponents(pending, relative);
    std::vector<std::string> below; // the real directories from the root down to where the walk is
    WalkDescriptor here;
    int links = 0;
    std::string target;
    while (!pending.empty()) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        if (name == "..") {
            if (below.empty()) {
                if (m_wholeFileSystem)
                    continue; // ".." of "/" is "/"
                errno = EXDEV;
                return -1;
            }
            // Back from the root along the directories that remain, rather than through "..",
            // which leads elsewhere should a directory on the way have been moved meanwhile.
            below.pop_back();
            here.reset();
            for (const std::string& directory : below) {
                const int next = retryOnEintr([&] {
                    return ::openat(here.at(m_fd), directory.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                });
                if (next < 0)
                    return -1;
                here.reset(next);
            }
            continue;
        }
        const bool last = pending.empty();
        if (last && !followLast)
            return retryOnEintr([&] { return ::openat(here.at(m_fd), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC); });
        if (!last) {
            // Mostly a directory: opened at once; a link on the way fails this with ENOTDIR.
            const int next = retryOnEintr(
                [&] { return ::openat(here.at(m_fd), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
            if (next >= 0) {
                here.reset(next);
                below.push_back(name);
                continue;
            }
            if (errno != ENOTDIR)
                return -1;
        }
        const int isLink = readLink(here.at(m_fd), name, target);
        if (isLink < 0)
            return -1;
        if (isLink == 0) {
            if (!last) {
                errno = ENOTDIR; // a file on the way
                return -1;
            }
            return retryOnEintr([&] { return ::openat(here.at(m_fd), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC); });
        }
        if (++links > MaxLinks) {
            errno = ELOOP;
            return -1;
        }
        if (target.empty()) {
            errno = ENOENT;
            return -1;
        }
        if (target.front() == '/') {
            if (!m_wholeFileSystem) {
                errno = EXDEV;
                return -1;
            }
            below.clear();
            here.reset();
        }
        pushComponents(pending, target);
    }
    // The path ends at a directory: the root, or one reached by "..".
    return retryOnEintr([&] { return ::openat(here.at(m_fd), ".", flags | O_CLOEXEC); });
}

} // namespace orbitest
