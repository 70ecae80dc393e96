#pragma once

#include <string>

namespace orbitest {

// A drive root, opened once as the anchor of every lookup below it, so that nothing a disc holds
// can lead a lookup off the drive: a disc is untrusted input, and anyone can burn a link to
// /etc/shadow, /proc/self/environ or /dev/zero onto one.
//
// Below a root, a path resolves as the kernel would resolve it, with three differences:
// - ".." never climbs above the root, and a link whose target is absolute is not followed (both
//   fail with EXDEV: the path leaves the drive);
// - magic links (/proc/PID/fd/N and their kind) are never followed (EXDEV as well);
// - a drive whose root is the whole file system ("/", drive C:) holds every absolute target, so
//   there an absolute target resolves from the root and ".." at the root stays there, exactly as
//   without the rule.
// The kernel does this itself with openat2(RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS) (on "/":
// RESOLVE_IN_ROOT). Where openat2 is missing (ENOSYS, kernels before 5.6), and for paths of
// PATH_MAX bytes or more, which the kernel refuses in one call, a walk one component at a time
// with O_NOFOLLOW does the same.
class DriveRoot {
public:
    // Opens nativeRoot (an absolute directory, links in it followed: the drive is the user's
    // choice). valid() is false, with errno set, when it cannot be opened.
    explicit DriveRoot(std::string nativeRoot);
    ~DriveRoot();
    DriveRoot(const DriveRoot&) = delete;
    DriveRoot& operator=(const DriveRoot&) = delete;

    [[nodiscard]] bool valid() const { return m_fd >= 0; }
    [[nodiscard]] const std::string& path() const { return m_path; }

    // Opens relative, a path below the root (leading '/' ignored; empty or "." is the root
    // itself), with flags (O_CLOEXEC is added), resolving it beneath the root as described above.
    // followLast: a link in the last component is followed too; otherwise the last component is
    // opened with O_NOFOLLOW (with O_PATH that gives the link itself). Intermediate links are
    // always followed beneath the root. Retried when a signal or a rename interrupts it.
    // The new descriptor, or -1 with errno set: EXDEV when the path leaves the drive, ELOOP for
    // more than 40 links (or, without followLast, a link opened without O_PATH), and otherwise
    // as open(2) has it (ENOENT for a dangling link, ENOTDIR, EACCES ...).
    [[nodiscard]] int open(const std::string& relative, int flags, bool followLast) const;

    // Whether lookups may use openat2; false makes every lookup of the process walk, as on a
    // kernel without openat2 (tests hold both ways to the same cases). The default is true; the
    // first ENOSYS sets it to false.
    static void setKernelResolution(bool enabled);
    [[nodiscard]] static bool kernelResolution();

private:
    [[nodiscard]] int openByKernel(const std::string& relative, int flags, bool followLast) const;
    [[nodiscard]] int openByWalk(const std::string& relative, int flags, bool followLast) const;

    std::string m_path;
    int m_fd = -1;
    bool m_wholeFileSystem = false; // the root is "/": absolute targets stay on the drive
};

} // namespace orbitest
