#pragma once

#include "FaultPlan.h"

#include <string>

struct fuse_operations;

namespace orbitest {

// A read-only FUSE file system that serves a source directory and applies a FaultPlan to it.
//
// Every listing is delivered in byte order of the names (with "." and ".." first), whatever
// order the source's file system keeps, so that a scan of the mount and every "after=N" rule
// are repeatable. Entries carry their type (d_type), vanishing names the directory type.
// Files with read faults, delays or false sizes are opened with direct I/O, so each read(2)
// reaches the file system with the size asked for and no cached page hides a fault; no file
// keeps its cache between opens, and entries and attributes are never cached by the kernel,
// so every lookup of a vanishing name fails anew.
//
// The plan and the source are fixed for the life of the mount and every open file and
// directory has its own handle, so the operations may run on any number of threads at once.
class FaultFs {
public:
    // sourceFd: an open descriptor of the source directory, owned by the caller and kept
    // open for the life of the mount. Paths are resolved beneath it; the kernel resolves every
    // link itself, so no link of the source is ever followed here.
    FaultFs(int sourceFd, FaultPlan plan);

    // The operation table for fuse_new; the private data handed to fuse_new must be this.
    [[nodiscard]] static const fuse_operations& operations();

    // What the source below sourceFd holds at a mount path ("/" is the root), not following
    // a link; for the plan's checks.
    [[nodiscard]] static SourceKind kindOf(int sourceFd, const std::string& path);

    [[nodiscard]] int sourceFd() const { return m_sourceFd; }
    [[nodiscard]] const FaultPlan& plan() const { return m_plan; }

    // A mount path as a path relative to the source descriptor: "/" is ".", "/a/b" is "a/b".
    [[nodiscard]] static std::string relative(const std::string& path);

private:
    int m_sourceFd;
    FaultPlan m_plan;
};

} // namespace orbitest
