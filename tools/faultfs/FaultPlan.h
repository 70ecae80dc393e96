#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orbitest {

// The faults that faultfs applies to one path of its mount. Every field that is set is one
// rule of the plan; a path without rules is served as the source has it.
struct PathFaults {
    // list-fail: opendir fails with EIO when listAfter is unset; otherwise the listing delivers
    // ".", ".." and listAfter real entries (all there are, when fewer), and the next readdir
    // fails with EIO.
    bool listFail = false;
    std::optional<std::uint64_t> listAfter;
    // vanish: named as a directory by its parent's listing, but every lookup fails with ENOENT.
    bool vanish = false;
    // lookup-fail: named by its parent's listing as what it is, but every lookup (stat, open,
    // opendir) fails with EIO, as a damaged directory record of a disc.
    bool lookupFail = false;
    // open-fail: every open fails with this errno.
    std::optional<int> openErrno;
    // A run of bytes of a file: [offset, offset + length), or from offset to the end when length
    // is unset.
    struct Range {
        std::uint64_t offset = 0;
        std::optional<std::uint64_t> length;
        int error = EIO; // read-fail: the errno a read that starts in it fails with
        [[nodiscard]] bool touches(std::uint64_t begin, std::uint64_t end) const
        {
            return begin < end && end > offset && (!length || begin < offset + *length);
        }
    };
    struct Delay {
        std::uint64_t ms = 0;
        std::optional<Range> range; // unset: the whole file
    };
    // read-fail (one rule a range): a read that starts in a bad range fails with its errno (EIO
    // unless the rule says otherwise: ENOMEDIUM for a disc taken out); a read that
    // starts before one delivers only the bytes before it (a short read), as the kernel does at a
    // bad sector.
    std::vector<Range> readFails;
    // delay (one rule a range): a read that touches a slow range waits that many milliseconds
    // before it is served (the longest delay of the ranges it touches).
    std::vector<Delay> delays;
    // size: getattr reports this size; reads still deliver the file's real bytes.
    std::optional<std::uint64_t> reportedSize;

    // True when reads of the file must bypass the kernel's page cache (direct I/O), so that no
    // cached page hides a read fault, a delay or a size that differs from the bytes delivered.
    [[nodiscard]] bool needsDirectIo() const
    {
        return !readFails.empty() || !delays.empty() || reportedSize.has_value();
    }
};

// A plan line that cannot be used. what() is the full message: "PLAN:LINE: reason: text".
class PlanError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a source tree offers at a path, as the plan's checks need to know it.
enum class SourceKind { Missing, Directory, RegularFile, Other };

struct PlanLine;

// The fault plan of one mount: rules by path, read from a small text file (format in
// README.md and at the top of FaultPlan.cpp). Immutable once parsed, so the file system's
// threads share it without locking.
class FaultPlan {
public:
    // Parses plan text. planName names the plan in messages; kindOf reports what the source
    // holds at a mount path ("/" for the root) so that a rule on a missing path or on the
    // wrong kind of entry is refused instead of silently doing nothing.
    // Throws PlanError naming the first bad line.
    static FaultPlan parse(std::string_view text, const std::string& planName,
        const std::function<SourceKind(const std::string&)>& kindOf);

    // The faults of path (a mount path such as "/dir/file"); nullptr when it has none.
    [[nodiscard]] const PathFaults* find(const std::string& path) const;

    // Names that the plan's vanish rules add below directory (a mount path). A name that the
    // source holds as well is listed once.
    [[nodiscard]] const std::set<std::string>* vanishingNames(const std::string& directory) const;

    // True when an untyped rule names directory (a mount path) or a directory above it: its
    // listings then carry no entry types (DT_UNKNOWN), as those of iso9660 and udf.
    [[nodiscard]] bool untyped(const std::string& directory) const;

    [[nodiscard]] bool empty() const { return m_faults.empty(); }

private:
    void addRule(const PlanLine& line, const std::function<SourceKind(const std::string&)>& kindOf);

    std::map<std::string, PathFaults> m_faults;
    std::map<std::string, int> m_lineOfRule; // "kind path" -> plan line, to name duplicates
    std::map<std::string, std::set<std::string>> m_vanishing;
    std::set<std::string> m_untyped; // directories whose subtree is listed without types
};

} // namespace orbitest
