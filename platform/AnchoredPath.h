#pragma once

#include <string>

struct stat;

namespace orbitest {

// A native path of any length, made usable by the *at system calls.
//
// The kernel refuses a path of PATH_MAX (4096) bytes or more with ENAMETOOLONG, while a disc
// or a mounted tree may nest deeper than that. Such a path is walked in chunks: the leading
// part is opened as a directory (O_PATH), and each further chunk is opened relative to the one
// before, every chunk cut at a '/' and shorter than PATH_MAX; what is left (the last chunk) is
// looked up relative to the last directory opened. Symbolic links and ".." along the way
// resolve as they would in the whole path. A single component longer than NAME_MAX still fails
// with ENAMETOOLONG, as it does in one call.
//
// A path shorter than PATH_MAX costs nothing extra: anchor AT_FDCWD, the whole path as the rest.
class AnchoredPath {
public:
    // Splits path (which must outlive this object). error() is 0, or the errno of the chunk that
    // could not be opened (ENAMETOOLONG for a component too long to cut anywhere).
    explicit AnchoredPath(const std::string& path);
    ~AnchoredPath();
    AnchoredPath(const AnchoredPath&) = delete;
    AnchoredPath& operator=(const AnchoredPath&) = delete;

    [[nodiscard]] int error() const { return m_error; }
    // AT_FDCWD or the descriptor of the directory the rest is relative to; valid while this lives.
    [[nodiscard]] int directory() const { return m_directory; }
    // Shorter than PATH_MAX, never empty ("." when path ends at a directory chunk).
    [[nodiscard]] const char* rest() const { return m_rest; }

    // open(2) of path with flags (O_CLOEXEC is added), at any length; retried when a signal
    // interrupts it. The new descriptor, or -1 with errno set.
    [[nodiscard]] static int open(const std::string& path, int flags);
    // stat(2) of path (links followed), at any length. False with errno set when it fails.
    [[nodiscard]] static bool stat(const std::string& path, struct stat& st);

private:
    std::string m_chunks; // a copy of a long path, cut with NULs; empty for a short one
    int m_directory;
    const char* m_rest = nullptr;
    int m_error = 0;
};

} // namespace orbitest
