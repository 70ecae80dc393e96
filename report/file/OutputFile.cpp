/*
 * Writes a producer's output to a path and reports failure as a sentence, with an empty string
 * meaning success. A path that names an open descriptor is written through a duplicate of it, a
 * device, FIFO or socket is opened and written in place, and anything else is built as a temporary
 * file and renamed over the target. These routes share writeToDescriptor, which retries
 * interrupted writes and passes on ECANCELED when the stop callback ends a wait. prepare() tries
 * the target before a long run, and write() repeats the path checks because the path may have
 * changed since. The identity functions at the end tell whether writing one path would destroy the
 * file behind another.
 */
#include "OutputFile.h"

#include "engine/Utf8.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <poll.h>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>

namespace orbitest {

namespace {

// Milliseconds between two questions to a stop callback, so a stop takes effect about a tenth of a
// second after it is given, at the latest, while a wait is on.
constexpr int StopPollMs = 100;

// Calls call() again for as long as a signal interrupts it.
template <typename Call> auto retried(Call&& call)
{
    // The call must follow the system-call convention, negative with errno set. Other errors are
    // returned at once with errno intact, which callers read.
    for (;;) {
        const auto result = call();
        if (!(result < 0 && errno == EINTR))
            return result;
    }
}

bool isUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8SequenceLength(text, i);
        // A length of 0 has to end the loop, since i would otherwise never advance. An empty text
        // passes; checkPath refuses the empty name itself.
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// The descriptor number that makes up the whole rest of path after prefix: "/dev/fd/12" gives 12,
// while "/dev/fd/", "/dev/fd/12x" and a number too large for int give nothing and are treated as
// ordinary paths.
std::optional<int> numberAfter(std::string_view path, std::string_view prefix)
{
    if (!path.starts_with(prefix) || path.size() == prefix.size())
        return std::nullopt;
    const std::string_view digits = path.substr(prefix.size());
    int fd = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
    // from_chars accepts a leading minus, so "-1" parses and is turned down by the fd < 0 test.
    // Comparing end with the end of digits rejects trailing characters.
    if (error != std::errc() || end != digits.data() + digits.size() || fd < 0 || digits.front() == '+')
        return std::nullopt;
    return fd;
}

// Waits until fd can take bytes, asking stop between rounds. 0, ECANCELED when stop said so, or
// the error of poll. A descriptor in error counts as ready: the write that follows reports it.
int waitWritable(int fd, const OutputFile::StopWaiting& stop)
{
    pollfd watched { fd, POLLOUT, 0 };
    for (;;) {
        // Without a stop callback there is nothing to ask between rounds, so poll waits with no
        // time limit.
        const int ready = ::poll(&watched, 1, stop ? StopPollMs : -1);
        if (ready > 0)
            return 0;
        if (ready < 0 && errno != EINTR)
            return errno;
        // Reached after a timeout and also after a signal, so a signal that sets the stop
        // condition is noticed without waiting out the round.
        if (stop && stop())
            return ECANCELED;
    }
}

bool isRegular(int fd)
{
    struct stat st { };
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// The folder part of a path ("." for a bare name) and its last component (empty for "dir/").
std::pair<std::string, std::string> splitLast(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return { ".", path };
    return { slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1) };
}

// A name beside the target, unused: ".NAME.PID-COUNT-CLOCK", created with O_EXCL by the caller.
std::string temporaryName(const std::string& name, unsigned attempt)
{
    static std::atomic<unsigned> counter { 0 };
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // Short enough for NAME_MAX whatever the target's name.
    const std::string stem = name.substr(0, std::min<std::size_t>(name.size(), 160));
    // For "a.json" in process 42, with counter 0, 8 nanoseconds and attempt 1, this gives
    // ".a.json.42-0-9". The counter keeps names of one process apart even when the clock reads the
    // same.
    return "." + stem + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-"
        + std::to_string(static_cast<unsigned long>(now.tv_nsec) ^ attempt);
}

// Creates a temporary file in folder; its descriptor (or -1, errno set) and name.
int createTemporary(int folder, const std::string& name, mode_t mode, std::string& temporary)
{
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryName(name, attempt);
        const int fd = retried([&] {
            return ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        });
        // Only a name already taken is worth another attempt; a full disk or a missing permission
        // would fail the same way each time.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    // errno is still EEXIST from the last attempt.
    return -1;
}

// A stream buffer that writes to a descriptor, 64 KiB at a time, through writeToDescriptor. The
// first failed write is kept (finish() gives it) and what comes after it is dropped.
class DescriptorBuffer final : public std::streambuf {
public:
    // stop is kept as a reference, so the callback must outlive the buffer.
    DescriptorBuffer(int fd, const OutputFile::StopWaiting& stop)
        : m_fd(fd)
        , m_stop(stop)
        , m_buffer(std::make_unique<char[]>(Size))
    {
        setp(m_buffer.get(), m_buffer.get() + Size);
    }
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

    // Writes what waits in the buffer; 0, or the first error.
    int finish()
    {
        flush();
        return m_error;
    }

protected:
    // Called when the buffer is full. Flushing first makes room for c. Success is reported even
    // after a failed write, so the stream stays good and the producer runs to its end; the error
    // comes out only through finish().
    int_type overflow(int_type c) override
    {
        flush();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override
    {
        flush();
        return 0;
    }

private:
    static constexpr std::size_t Size = 64 * 1024;

    void flush()
    {
        const std::string_view bytes(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        if (m_error == 0 && !bytes.empty())
            m_error = writeToDescriptor(m_fd, bytes, m_stop);
        // The buffer is emptied whether or not the bytes were written, otherwise overflow would
        // have no room after an error.
        setp(m_buffer.get(), m_buffer.get() + Size);
    }

    int m_fd;
    const OutputFile::StopWaiting& m_stop;
    std::unique_ptr<char[]> m_buffer;
    int m_error = 0;
};

// Opens path (a device, FIFO or socket) for writing without following a link. A FIFO without a
// reader is tried again until one comes or stop says to give up; without stop it is not waited
// for (a window must not hang on it). The descriptor, or -1 with errno set (ECANCELED: stopped).
int openDevice(const std::string& path, const OutputFile::StopWaiting& stop)
{
    for (;;) {
        // With O_NONBLOCK, opening a FIFO that has no reader fails with ENXIO instead of blocking,
        // which lets the loop ask stop. The descriptor stays non-blocking, so later writes can
        // give EAGAIN.
        const int fd
            = retried([&] { return ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW); });
        if (fd >= 0 || errno != ENXIO || !stop)
            return fd;
        ::poll(nullptr, 0, StopPollMs);
        if (stop()) {
            errno = ECANCELED;
            return -1;
        }
    }
}

} // namespace

// Matches by spelling alone and does not test whether the descriptor is open; prepare() finds that
// out when it duplicates it.
std::optional<int> descriptorNamed(std::string_view path)
{
    if (path == "/dev/stdin")
        return 0;
    if (path == "/dev/stdout")
        return 1;
    if (path == "/dev/stderr")
        return 2;
    if (const auto fd = numberAfter(path, "/dev/fd/"))
        return fd;
    return numberAfter(path, "/proc/self/fd/");
}

// Writes all of bytes, or returns the first error; part of bytes may already be written by then.
// Regular files are not polled, so stop plays no part for them unless a write gives EAGAIN.
int writeToDescriptor(int fd, std::string_view bytes, const OutputFile::StopWaiting& stop)
{
    const bool stream = !isRegular(fd);
    while (!bytes.empty()) {
        if (stream && stop)
            if (const int error = waitWritable(fd, stop); error != 0)
                return error;
        // A pipe polled as writable has room for PIPE_BUF bytes, so a piece of that size does not
        // block even on a blocking descriptor and stop is asked between pieces. Where PIPE_BUF is
        // 4096, 10000 bytes go out as 4096, 4096 and 1808.
        const std::size_t piece = stream ? std::min<std::size_t>(bytes.size(), PIPE_BUF) : bytes.size();
        const ssize_t written = ::write(fd, bytes.data(), piece);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (const int error = waitWritable(fd, stop); error != 0)
                return error;
            continue;
        }
        // A write of 0 bytes sets no errno and would repeat forever, so it is turned into EIO.
        if (written <= 0)
            return written < 0 ? errno : EIO;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// If produce throws, finish() is not reached: what still waits in the buffer is dropped, while
// full buffers already written stay written.
int writeToDescriptor(int fd, const OutputFile::Producer& produce, const OutputFile::StopWaiting& stop)
{
    DescriptorBuffer buffer(fd, stop);
    std::ostream out(&buffer);
    produce(out);
    return buffer.finish();
}

// descriptorNamed reads m_path because path has been moved from by then; this relies on m_path
// being declared before m_named.
OutputFile::OutputFile(std::string path, std::string what)
    : m_path(std::move(path))
    , m_what(std::move(what))
    , m_named(descriptorNamed(m_path))
{
}

OutputFile::~OutputFile()
{
    // m_held is the duplicate made by prepare(), so closing it leaves the caller's own descriptor
    // open.
    if (m_held >= 0)
        ::close(m_held);
}

std::string OutputFile::failure(std::string_view reason) const
{
    return "cannot write " + m_what + " to " + m_path + ": " + std::string(reason);
}

std::string OutputFile::failure(int error) const
{
    return failure(error == ECANCELED ? "stopped while waiting for its reader" : std::strerror(error));
}

std::string OutputFile::refusal() const
{
    struct stat st { };
    // Descriptor names are let through first, since /dev/stdout and its like are themselves
    // symbolic links on Linux. A path that lstat cannot examine is not refused here; opening it
    // later gives the real error.
    if (m_named || ::lstat(m_path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return {};
    return failure("it is a symbolic link, and nothing is written through one (name the file it leads to, or "
                   "remove the link)");
}

std::string OutputFile::prepare()
{
    if (m_named) {
        // Duplicated once and kept, so later writes reach the same open file even if the original
        // number is closed or reused. The minimum of 3 keeps the duplicate out of the standard
        // descriptors' places.
        if (m_held < 0)
            m_held = ::fcntl(*m_named, F_DUPFD_CLOEXEC, 3);
        const int flags = m_held < 0 ? -1 : ::fcntl(m_held, F_GETFL);
        if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY)
            return failure(flags < 0 ? errno : EBADF);
        return {};
    }
    if (const PathCheck path = checkPath(); !path.error.empty() || path.special)
        return path.error; // something special is written to as it is, at the end
    const auto [folderPath, name] = splitLast(m_path);
    const int folder
        = retried([&, &dir = folderPath] { return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (folder < 0)
        return failure(errno);
    std::string temporary;
    // Creating and removing a temporary file tests exactly what replace() will need, the right to
    // create in the folder, and leaves an existing target untouched.
    const int fd = createTemporary(folder, name.empty() ? "output" : name, 0600, temporary);
    // Saved at once, because the close and unlink below may change errno.
    const int error = errno;
    if (fd >= 0) {
        ::close(fd);
        ::unlinkat(folder, temporary.c_str(), 0);
    }
    ::close(folder);
    if (name.empty())
        return failure(ENOENT);
    return fd < 0 ? failure(error) : std::string();
}

std::string OutputFile::write(std::string_view bytes, const StopWaiting& stop)
{
    return write(
        [bytes](std::ostream& out) { out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())); }, stop);
}

// stop matters only for descriptors and special files. replace() is not given it, so a regular
// target is written to the end and m_stopped stays false.
std::string OutputFile::write(const Producer& produce, const StopWaiting& stop)
{
    m_stopped = false;
    std::string error;
    if (m_named) {
        // Needed even if the caller never called prepare(), as it is what fills m_held.
        error = prepare();
        if (error.empty())
            if (const int code = writeToDescriptor(m_held, produce, stop); code != 0) {
                m_stopped = code == ECANCELED;
                error = failure(code);
            }
        return error;
    }
    const PathCheck path = checkPath();
    if (!path.error.empty())
        return path.error;
    return path.special ? writeToDevice(produce, stop) : replace(produce);
}

// Sorts the path into three cases: error set (nothing may be written), special set (written in
// place), or neither, which covers both a regular file and a name that does not exist yet.
OutputFile::PathCheck OutputFile::checkPath() const
{
    PathCheck check;
    if (m_path.empty() || !isUtf8(m_path)) {
        check.error = failure(m_path.empty() ? "no name given" : "the name is not valid UTF-8");
        return check;
    }
    check.error = refusal();
    if (!check.error.empty())
        return check;
    struct stat st { };
    if (::lstat(m_path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            check.error = failure(EISDIR);
        else
            check.special = !S_ISREG(st.st_mode);
    }
    return check;
}

std::string OutputFile::writeToDevice(const Producer& produce, const StopWaiting& stop)
{
    const int fd = openDevice(m_path, stop);
    if (fd < 0) {
        m_stopped = errno == ECANCELED;
        return errno == ENXIO ? failure("nobody reads it") : failure(errno);
    }
    // openDevice opens without O_TRUNC, so the regular file found here still has its old content
    // when replace() takes over.
    if (isRegular(fd)) {
        // Replaced by a regular file since it was looked at: that is replaced whole, as always.
        ::close(fd);
        return replace(produce);
    }
    int error = 0;
    try {
        error = writeToDescriptor(fd, produce, stop);
    } catch (...) {
        ::close(fd);
        throw;
    }
    // An error of close counts only if the writing itself succeeded, so the first cause is the one
    // reported.
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    m_stopped = error == ECANCELED;
    return error == 0 ? std::string() : failure(error);
}

// The temporary file lies in the target's own folder, so the rename stays within one file system
// and swaps the content in a single step. Until then, each failure leaves the old file as it was.
std::string OutputFile::replace(const Producer& produce)
{
    const auto [folderPath, name] = splitLast(m_path);
    if (name.empty())
        return failure(ENOENT);
    const int folder
        = retried([&, &dir = folderPath] { return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (folder < 0)
        return failure(errno);
    struct stat old { };
    const bool hadOld = ::fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    std::string temporary;
    // The umask applies to this mode: a new file asked for as 0666 becomes 0644 under umask 022.
    // An old 0664 also starts as 0644, and the fchmod below restores it.
    const int fd = createTemporary(folder, name, hadOld ? (old.st_mode & 0777) : 0666, temporary);
    if (fd < 0) {
        const int error = errno;
        ::close(folder);
        return failure(error);
    }
    // The owner is set before the mode because a change of owner can clear the set-user-ID and
    // set-group-ID bits, which fchmod then puts back.
    if (hadOld) {
        // The old file's owner and permissions, where this process may give them; the content is
        // what matters, so a refusal is no failure.
        (void)::fchown(fd, old.st_uid, old.st_gid);
        (void)::fchmod(fd, old.st_mode & 07777);
    }
    int error = 0;
    try {
        error = writeToDescriptor(fd, produce);
    } catch (...) {
        ::close(fd);
        ::unlinkat(folder, temporary.c_str(), 0);
        ::close(folder);
        throw;
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on a file with missing content, the old one already gone.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    if (error == 0 && ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0)
        error = errno;
    // After a successful rename the temporary name no longer exists, so only the failure path has
    // something to remove.
    if (error != 0)
        ::unlinkat(folder, temporary.c_str(), 0);
    ::close(folder);
    return error == 0 ? std::string() : failure(error);
}

FileIdentity identityOfDescriptor(int fd)
{
    FileIdentity id;
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        return id;
    id.kind = S_ISREG(st.st_mode) ? FileIdentity::Kind::Regular : FileIdentity::Kind::Other;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    return id;
}

// For a path naming a descriptor the identity is that of the open file, and place is not filled
// in.
FileIdentity identityOf(const std::string& path)
{
    if (const auto fd = descriptorNamed(path))
        return identityOfDescriptor(*fd);
    FileIdentity id;
    struct stat st { };
    // stat follows links, so a link and the file it leads to get the same device and inode.
    if (::stat(path.c_str(), &st) == 0) {
        id.kind = S_ISREG(st.st_mode) ? FileIdentity::Kind::Regular : FileIdentity::Kind::Other;
        id.device = st.st_dev;
        id.inode = st.st_ino;
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        return id;
    // Resolves the part of the path that exists and normalizes the rest, so "out.txt" and
    // "./out.txt" get the same place before the file has been created.
    const std::filesystem::path real = std::filesystem::weakly_canonical(absolute, error);
    id.place = (error ? absolute.lexically_normal() : real).string();
    return id;
}

bool overwrites(const FileIdentity& a, const FileIdentity& b)
{
    using Kind = FileIdentity::Kind;
    // Two names of one terminal or pipe do not count, as writing there replaces no content. Hard
    // links to one regular file do, since they share device and inode.
    if (a.kind != Kind::Missing && b.kind != Kind::Missing)
        return a.kind == Kind::Regular && a.device == b.device && a.inode == b.inode;
    // With neither file there yet, only the resolved places can be compared. If just one exists,
    // or a place is empty, the answer is false.
    return a.kind == Kind::Missing && b.kind == Kind::Missing && !a.place.empty() && a.place == b.place;
}

} // namespace orbitest
