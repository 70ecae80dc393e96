#pragma once

#include "engine/SectorSize.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbitest {

// A run of sectors of the medium: [start, start + count), counted from 0.
struct SectorRange {
    std::int64_t start = 0;
    std::int64_t count = 0;

    [[nodiscard]] std::int64_t end() const { return start + count; }
    bool operator==(const SectorRange&) const = default;
};

// What lies at a sector, as the medium's file system says.
enum class HitKind {
    File, // data of a file
    Directory, // the records of a directory (its entries cannot be reached while they are unread)
    VolumeStructure, // the volume's own structures: system area, volume descriptors, path tables, ...
    Unknown, // what lies there cannot be known from this disc (the records that would say could not be read)
    Unused, // space no file, directory or structure of the map uses, where the map is complete
};

// The name of kind as the report writes it: "file", "directory", "structure", "unknown", "unused".
[[nodiscard]] const char* hitKindName(HitKind kind);

// One thing a range of bad or slow sectors hits.
struct SectorHit {
    HitKind kind = HitKind::Unused;
    // File and Directory: the entry in the program's Windows form ("E:\DATA\FILE.BIN", a
    // directory ending in '\'); VolumeStructure: what the structure is ("primary volume
    // descriptor"); Unknown: why it cannot be known, where the map says; Unused: empty.
    std::string name;
    std::string detail; // where the file system says so: which record ("Joliet directory record")
    std::int64_t sectors = 0; // how many sectors of the range lie in it

    bool operator==(const SectorHit&) const = default;
};

// A run of bad sectors: each of them failed when read alone, or lies in an area a read failed
// over that a stop came to before it was read sector by sector.
struct BadRange {
    SectorRange range;
    std::vector<SectorHit> hits; // in the order of the map: files and directories first, by name
    std::int64_t notReadAlone = 0; // of range's sectors, those a stop left before they were read one by one
};

// A run of sectors that read, but slower than the wait setting allows (slow), or within it but
// far slower than the scan's typical read (weak): ReadRule.
struct SlowRange {
    SectorRange range;
    std::int64_t slowestNs = 0; // the slowest read over it
    std::vector<SectorHit> hits;
};

// One point of the read profile: the rate over sampleBytes of the medium from offset on.
struct ProfilePoint {
    std::int64_t offset = 0; // byte offset of the sample's start
    double bytesPerSecond = 0; // good bytes over the time the reads of the sample took; 0: not read
    bool bad = false; // a sector of the sample is bad
    bool weak = false; // a weak read lies in the sample
    bool slow = false; // a read slower than the limit lies in the sample
    std::int64_t goodBytes = 0; // the bytes of the sample that read cleanly in the forward passes
    std::int64_t nanoseconds = 0; // the time the forward passes' reads over the sample took
    std::int64_t slowestNs = 0; // the slowest forward read over the sample
};

// The read rate over the whole medium, one point a sample of sampleBytes (1 MiB, doubled as
// often as needed to keep at most maxPoints points).
struct ReadProfile {
    std::int64_t sampleBytes = 0;
    std::vector<ProfilePoint> points; // in offset order, covering the medium
};

enum class SurfaceEnd {
    Completed, // every sector was read (or found bad)
    Stopped, // the user stopped; the sectors not read are in notScanned
    Unreadable, // the medium could not be opened or measured (error says why); nothing was read
};

// What a surface scan found.
struct SurfaceRun {
    std::string medium; // what was read: the device or the image, as the user knows it
    std::int64_t bytes = 0; // the medium's size
    std::int64_t sectors = 0; // its sectors (the last one may be short)
    std::int64_t sectorSize = SectorSize;
    std::int64_t bytesRead = 0; // bytes that read cleanly
    std::vector<BadRange> badRanges; // in sector order
    std::vector<SlowRange> slowRanges; // in sector order
    std::vector<SlowRange> weakRanges; // in sector order
    std::vector<SectorRange> notScanned; // left unread by a stop (the areas a read failed over are bad)
    std::int64_t badSectors = 0; // the sectors of badRanges
    std::int64_t badSectorsNotReadAlone = 0; // of them, those a stop left before they were read one by one
    std::int64_t slowSectors = 0;
    std::int64_t weakSectors = 0;
    ReadProfile profile;

    // The map from sectors to what lies there.
    std::string fileSystem; // "ISO 9660 + Rock Ridge + Joliet", "UDF", ...; empty without a map
    std::string unmapped; // why the ranges are not mapped (no file system known, ...); empty when mapped
    std::vector<std::string> mapWarnings; // parts of the file system the map could not read
    std::vector<std::string> passed; // entries the map names that no bad sector hits
    std::vector<std::string> failed; // entries the map names that a bad sector hits
    long long failedDirectories = 0; // of failed: the directories
    long long failedFiles = 0; // of failed: the files
    std::int64_t badStructureSectors = 0; // bad sectors in the volume's own structures
    std::int64_t badUnusedSectors = 0; // bad sectors where nothing of the map lies (unknown or unused)

    std::string mapFile; // the ddrescue mapfile written, as named; empty when none was asked for
    std::string mapFileError; // why it could not be written; empty when it was (or none was asked for)

    SurfaceEnd end = SurfaceEnd::Completed;
    bool takenOut = false; // with Stopped: the disc was taken out, not stopped by the user
    std::string error; // for Unreadable
};

} // namespace orbitest
