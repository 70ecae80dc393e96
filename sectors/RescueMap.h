#pragma once

#include "engine/SectorSize.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orbitest {

// What is known of an area of a file, with the characters of GNU ddrescue's mapfile. The order
// is how far an area has come: NotTried first, Read last.
enum class SectorStatus : char {
    NotTried = '?', // no read has touched it yet
    NotTrimmed = '*', // a large read over it failed; its edges were not read sector by sector yet
    NotScraped = '/', // its edges were trimmed; the sectors between were not read one by one yet
    Bad = '-', // read one sector at a time, and it failed
    Read = '+', // read, and its bytes are in the copy
};

// The phase a rescue is in (the status line of a map), with ddrescue's characters.
enum class RescuePhase : char {
    Copying = '?',
    Trimming = '*',
    Scraping = '/',
    Retrying = '-',
    Finished = '+',
};

// How far status has come: NotTried 0 ... Read 4.
[[nodiscard]] int progressRank(SectorStatus status);

struct MapBlock {
    std::int64_t pos = 0;
    std::int64_t size = 0;
    SectorStatus status = SectorStatus::NotTried;

    [[nodiscard]] std::int64_t end() const { return pos + size; }
    bool operator==(const MapBlock&) const = default;
};

// The state of one file's rescue: contiguous blocks that cover the file from byte 0 to its size,
// neighbours always of different status, plus the status line (where the rescue is and in which
// phase and pass), as GNU ddrescue keeps it in its mapfile.
class RescueMap {
public:
    // A map of a file of size bytes (at least 0), all of it NotTried.
    explicit RescueMap(std::int64_t size = 0);

    [[nodiscard]] std::int64_t size() const { return m_size; }
    // The blocks in order; empty for a file of 0 bytes.
    [[nodiscard]] std::vector<MapBlock> blocks() const;
    // The blocks of one status, in order.
    [[nodiscard]] std::vector<MapBlock> blocksWith(SectorStatus status) const;
    // The status of the byte at pos (0 <= pos < size()).
    [[nodiscard]] SectorStatus statusAt(std::int64_t pos) const;
    [[nodiscard]] std::int64_t bytesWith(SectorStatus status) const;
    // True when every byte is Read (also for a file of 0 bytes).
    [[nodiscard]] bool finished() const;

    // Gives [pos, pos + length) the status, clipped to the file; neighbours of equal status merge.
    void mark(std::int64_t pos, std::int64_t length, SectorStatus status);
    // Every block of status from becomes status to.
    void markAll(SectorStatus from, SectorStatus to);

    // The status line.
    std::int64_t currentPos = 0;
    RescuePhase phase = RescuePhase::Copying;
    int pass = 1;

    bool operator==(const RescueMap& other) const;

private:
    struct Extent {
        std::int64_t end;
        SectorStatus status;
    };
    void split(std::int64_t at);
    void mergeAround(std::int64_t pos);

    std::int64_t m_size = 0;
    std::map<std::int64_t, Extent> m_extents; // keyed by start
};

// A map read back, or why it cannot be used.
struct MapReading {
    bool ok = false;
    RescueMap map;
    std::string error; // when !ok: what is wrong, with the line number where one is to blame
};

// Reads a mapfile (GNU ddrescue's format: comment lines from a '#' at the start of a line or
// after a blank, the status line "pos status [pass]", then one "pos size status" line a block;
// numbers written as C++ integer constants: decimal, 0x hexadecimal or 0 octal). It is refused,
// with a message, unless the blocks are contiguous from byte 0 to exactly fileSize, every number
// fits, every status character is known and nothing else stands on a line; so a damaged or
// hostile map can never make a rescue write outside the file or believe a sector read that was
// not. A block edge inside a sector (a map written with a smaller sector size) widens every
// unread area to whole sectors: the sector takes the least advanced status of its parts, so a
// sector is only Read when all of it was.
[[nodiscard]] MapReading parseRescueMap(std::string_view text, std::int64_t fileSize);

// The mapfile text of map, readable by ddrescue and ddrescuelog (hexadecimal positions and sizes,
// as ddrescue writes them). heading becomes comment lines at the top (line breaks in it are cut).
[[nodiscard]] std::string formatRescueMap(const RescueMap& map, std::string_view heading = {});

} // namespace orbitest
