/*
 * Decides whether a path may hold the scan's mapfile, then writes whole versions of it there. open
 * only inspects: it creates nothing, and the object it returns keeps just the path, no descriptor.
 * Each save starts from that path again and reports failure as text, an empty string meaning
 * success.
 */
#include "SurfaceMapFile.h"

#include "platform/RetryOnEintr.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace orbitest {

namespace {

std::string failure(const std::string& path, int error)
{
    return "cannot write " + path + ": " + std::strerror(error);
}

// The first bytes of the regular file at path (at most length), or nullopt when it cannot be read.
bool readStart(const std::string& path, std::string& start, std::size_t length)
{
    // A link put at the path after open's lstat fails here, and a FIFO put there cannot block the
    // call.
    const int fd = retryOnEintr([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK); });
    if (fd < 0)
        return false;
    start.assign(length, '\0');
    const ssize_t got = retryOnEintr([&] { return ::read(fd, start.data(), length); });
    ::close(fd);
    if (got < 0)
        return false;
    // A file shorter than length gives a shorter start, which cannot equal the whole first line.
    start.resize(static_cast<std::size_t>(got));
    return true;
}

} // namespace

SurfaceMapFile::SurfaceMapFile(std::string path)
    : m_path(std::move(path))
{
}

std::unique_ptr<SurfaceMapFile> SurfaceMapFile::open(const std::string& path, std::string& error)
{
    if (path.empty() || path.back() == '/') {
        error = "the mapfile needs a file name";
        return nullptr;
    }
    struct stat seen { };
    // lstat sees a link itself, so even a dangling one counts as something there.
    if (::lstat(path.c_str(), &seen) != 0) {
        if (errno != ENOENT) {
            error = failure(path, errno);
            return nullptr;
        }
        return std::unique_ptr<SurfaceMapFile>(new SurfaceMapFile(path));
    }
    const std::string_view first = FirstLine;
    std::string start;
    if (!S_ISREG(seen.st_mode) || !readStart(path, start, first.size()) || start != first) {
        error = path + " exists and is not the mapfile of a surface scan: it is left as it is";
        return nullptr;
    }
    return std::unique_ptr<SurfaceMapFile>(new SurfaceMapFile(path));
}

std::string SurfaceMapFile::save(const std::string& text)
{
    const std::size_t slash = m_path.rfind('/');
    // The temporary file stays in the target's directory, because rename cannot cross file
    // systems: "out/disc.map" is written as "out/.disc.map." plus six random characters, and a
    // bare "disc.map" uses ".".
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : m_path.substr(0, slash);
    const std::string name = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
    std::string temporary = directory + "/." + name + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return failure(m_path, errno);
    int error = 0;
    for (std::size_t done = 0; done < text.size() && error == 0;) {
        const ssize_t wrote = retryOnEintr([&] { return ::write(fd, text.data() + done, text.size() - done); });
        if (wrote < 0)
            error = errno;
        else
            done += static_cast<std::size_t>(wrote);
    }
    // mkostemp gives access to the owner alone; this lets others read the map, whatever the umask.
    if (error == 0 && ::fchmod(fd, 0644) != 0)
        error = errno;
    // The data must reach the disk before the rename, or a crash could leave the name on an
    // incomplete file.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), m_path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return failure(m_path, error);
    }
    return {};
}

} // namespace orbitest
