#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace orbitest {

// Where a report or a checksum list is written, by orbitest-cli (--report, --output) and the
// window (Save report, Create checksum list).
//
// path is the file's name as bytes. What it names decides how it is written:
// - /dev/stdout, /dev/stderr, /dev/fd/N and /proc/self/fd/N stand for the program's own
//   descriptor N: the bytes are written to that descriptor as it is, at its offset (appended
//   where it was opened for appending), so `--report /dev/stdout >> log` adds to the log;
// - a regular file, or a name that does not exist yet, is replaced whole: the bytes go to a
//   temporary file beside it that is synced and renamed over it once complete, so a full disk
//   or a crash leaves the old file (or none), never half of one; the old file's permissions
//   are kept;
// - a device, a FIFO or a socket is opened and written to directly, never replaced by a file;
//   a FIFO without a reader is waited for;
// - a symbolic link is refused: nothing is ever written through a link (a disc may hold one
//   named like the file that should be written, leading anywhere); the rename of the
//   replacement would replace a link put there meanwhile, never write to its target.
class OutputFile {
public:
    // what names the file in error texts: "cannot write the report to PATH: reason".
    explicit OutputFile(std::string path, std::string what = "the report");
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Polled about ten times a second while a write waits for a FIFO's or a pipe's reader; true
    // ends the wait, and the write fails with stopped() set.
    using StopWaiting = std::function<bool()>;

    [[nodiscard]] const std::string& path() const { return m_path; }

    // Why the name may not be written at all (a usage error): it is a symbolic link. Empty
    // when it may.
    [[nodiscard]] std::string refusal() const;

    // Checks, before a long run, that the file can be written: a descriptor name takes hold of
    // its descriptor now (a copy, so a file the program opens later never takes its number);
    // for a file to be replaced, the temporary file is created and removed again. A device or a
    // FIFO is not opened yet (opening a FIFO would wait for its reader). Empty when it can be
    // written, else the error text (the refusal's included).
    [[nodiscard]] std::string prepare();

    // Writes bytes whole as described above. Empty when every byte was written, else the
    // error text with the system's reason ("No space left on device").
    [[nodiscard]] std::string write(std::string_view bytes, const StopWaiting& stop = {});

    // What puts the bytes into a stream, as they are made (a report of a million entries).
    using Producer = std::function<void(std::ostream&)>;
    // Writes what produce puts into its stream, as write(bytes) would write it whole, but in
    // pieces of 64 KiB as they come, so that the whole is never held in memory; a file that is
    // replaced is still replaced only once every byte is in. Once a write failed, the rest of
    // what produce puts is dropped. Should produce throw, a file to be replaced stays as it was
    // and the exception goes on.
    [[nodiscard]] std::string write(const Producer& produce, const StopWaiting& stop = {});

    // The last write ended because stop asked it to.
    [[nodiscard]] bool stopped() const { return m_stopped; }

private:
    // What stands at the named path, or why it may not be written there (error): nothing or a
    // regular file (replaced), or something else, a device or a FIFO (written as it is).
    struct PathCheck {
        std::string error;
        bool special = false;
    };
    [[nodiscard]] PathCheck checkPath() const;
    [[nodiscard]] std::string failure(std::string_view reason) const;
    [[nodiscard]] std::string failure(int error) const;
    [[nodiscard]] std::string writeToDevice(const Producer& produce, const StopWaiting& stop);
    [[nodiscard]] std::string replace(const Producer& produce);

    std::string m_path;
    std::string m_what;
    std::optional<int> m_named; // the descriptor the name stands for
    int m_held = -1; // the copy of it that prepare() took
    bool m_stopped = false;
};

// The descriptor a name stands for: 0 for /dev/stdin, 1 for /dev/stdout, 2 for /dev/stderr, N
// for /dev/fd/N and /proc/self/fd/N; nullopt for every other name.
[[nodiscard]] std::optional<int> descriptorNamed(std::string_view path);

// Writes bytes whole to fd. A pipe, terminal or socket is written in pieces no larger than the
// pipe's atomic size, each once poll says it can take one, so that stop is asked between them;
// without stop, and for a regular file, the writes simply block. Returns 0, ECANCELED when stop
// ended a wait, or the error of the write (EIO for a write that took nothing).
[[nodiscard]] int writeToDescriptor(int fd, std::string_view bytes, const OutputFile::StopWaiting& stop = {});
// The same for what produce puts into its stream, written in pieces of 64 KiB as they come;
// after a failed write the rest is dropped.
[[nodiscard]] int writeToDescriptor(
    int fd, const OutputFile::Producer& produce, const OutputFile::StopWaiting& stop = {});

// Which file a name or a descriptor leads to, for telling whether two names are one file.
struct FileIdentity {
    enum class Kind { Missing, Regular, Other };
    Kind kind = Kind::Missing; // Other: a directory, device, FIFO or socket
    dev_t device = 0;
    ino_t inode = 0;
    std::string place; // the absolute path with its links resolved; empty for a descriptor
};

// The identity of path, links followed; a descriptor name (descriptorNamed) is its descriptor.
[[nodiscard]] FileIdentity identityOf(const std::string& path);
[[nodiscard]] FileIdentity identityOfDescriptor(int fd);

// Whether writing to one would destroy the other: both are one regular file (the same device and
// inode), or neither exists yet while both lead to the same place, or one exists and the other
// leads to its place. A terminal, a pipe or /dev/null named twice only takes both in turn.
[[nodiscard]] bool overwrites(const FileIdentity& a, const FileIdentity& b);

} // namespace orbitest
