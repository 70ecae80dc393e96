#pragma once

// One run of a reading command as the catalogue keeps it: plain data, filled in by a front end
// (from its report and what it knows of the drive and the disc) or by an import of a saved
// report, and recorded by Catalogue::record.

#include <cstdint>
#include <string>
#include <vector>

namespace orbitest {

// What was burned: the same edition is every copy made from one image.
struct DiscEdition {
    // "iso9660" or "udf": from the volume descriptors; "filesystem": a mounted tree's label and
    // UUID; "folder": a tree with neither, known by where it lies.
    std::string kind;
    std::string volumeLabel;
    std::string created; // the descriptor's creation date, "YYYY-MM-DD HH:MM:SS"; empty: not given
    std::string volumeSet;
    // iso9660/udf: SHA-256 of the primary volume descriptor's sector, in hex; filesystem: its
    // UUID; folder: host and path.
    std::string fingerprint;

    // The edition's one key in the catalogue: kind and fingerprint.
    [[nodiscard]] std::string key() const { return kind + ':' + fingerprint; }
    [[nodiscard]] bool known() const { return !kind.empty() && !fingerprint.empty(); }
};

// The drive a run read, as the system names it.
struct RecordedDrive {
    std::string letter;
    std::string device; // "/dev/sr0", an image's path; empty for a folder
    std::string vendor; // these four from sysfs, for an optical drive
    std::string model;
    std::string firmware;
    std::string serial;
};

// The four counters as numbers: "Directory: a/b", "Files: a/b" of the pass and fail lists' menus.
struct RunCounts {
    long long passedDirectories = 0;
    long long passedFiles = 0;
    long long failedDirectories = 0;
    long long failedFiles = 0;
    long long directories = 0; // the totals (b)
    long long files = 0;
};

// A failure record or a warning of the run, its entry in the program's Windows form.
struct RecordedFailure {
    std::string entry;
    std::string kind; // the report's kind name: "read", "slow", "slow-area", ...
    std::int64_t offset = -1; // the byte of the entry where it happened; -1: none
    std::string error;
    bool warning = false;
};

// The two ways a run's positions count: the medium's bytes (the surface scan) or the bytes read
// in walk order (the file commands). Only positions of one kind can be compared.
inline constexpr const char* MediumPositions = "medium";
inline constexpr const char* WalkPositions = "walk";

// A stretch of positions, in bytes.
struct PositionRange {
    std::int64_t start = 0;
    std::int64_t length = 0;
    std::int64_t slowestNs = 0; // slow and weak ranges: the slowest read over it

    [[nodiscard]] std::int64_t end() const { return start + length; }
};

// One bin of the read profile: binBytes of positions from index * binBytes on.
struct ProfileBin {
    double bytesPerSecond = 0; // 0: nothing of it was read
    std::int64_t slowestNs = 0; // the slowest read in it; 0: not known
    bool failed = false; // a read failed in it
    bool weak = false; // a weak read (far slower than the run's median) lies in it
    bool slow = false; // a read slower than the limit lies in it
};

struct RecordedProfile {
    std::string positions = WalkPositions; // MediumPositions or WalkPositions
    std::int64_t binBytes = 0;
    std::vector<ProfileBin> bins;
};

struct ScanRecord {
    std::string date; // when the run ended, ISO 8601 with its offset ("2027-01-05T04:40:26Z")
    std::string version; // the program's
    std::string host;
    std::string command; // the command table's name: dirs, size, full, ..., surface
    std::string settings; // a JSON object: {"turns", "wait", "markZero", ...}
    RecordedDrive drive;
    DiscEdition edition;
    std::string copyLabel; // the label the user gave this physical copy; empty: none given
    RunCounts counts;
    std::int64_t bytesRead = 0;
    std::int64_t bytesLost = 0;
    double seconds = 0; // how long the run took
    bool stopped = false;
    int exitStatus = 0;
    std::vector<RecordedFailure> failures; // failure records, then warnings
    std::int64_t badSectors = 0; // the surface scan's
    std::vector<PositionRange> badRanges; // in position order
    std::vector<PositionRange> slowRanges;
    std::vector<PositionRange> weakRanges;
    RecordedProfile profile;
};

} // namespace orbitest
