/*
 * Keeps a status for every byte of a file and turns that record into the text map that ddrescue
 * uses, and back. m_extents is keyed by each block's start and holds its end and status; the
 * blocks cover the file without gap or overlap, and neighbours differ in status. mark keeps these
 * rules by cutting blocks at both ends of the range, replacing what lies between and joining equal
 * neighbours. parseRescueMap checks the whole text first and then builds its map through mark;
 * formatRescueMap writes the blocks out in order.
 */
#include "RescueMap.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>

namespace orbitest {

// The enumerators are the map file's characters, whose values have no useful order, so
// joinSubsectors compares these ranks to find the least advanced status.
int progressRank(SectorStatus status)
{
    switch (status) {
    case SectorStatus::NotTried:
        return 0;
    case SectorStatus::NotTrimmed:
        return 1;
    case SectorStatus::NotScraped:
        return 2;
    case SectorStatus::Bad:
        return 3;
    case SectorStatus::Read:
        return 4;
    }
    return 0;
}

RescueMap::RescueMap(std::int64_t size)
    : m_size(std::max<std::int64_t>(size, 0))
{
    // A file of no bytes gets no block at all; finished() is then true, as 0 bytes of 0 are Read.
    if (m_size > 0)
        m_extents.emplace(0, Extent { m_size, SectorStatus::NotTried });
}

std::vector<MapBlock> RescueMap::blocks() const
{
    std::vector<MapBlock> out;
    out.reserve(m_extents.size());
    for (const auto& [pos, extent] : m_extents)
        out.push_back(MapBlock { pos, extent.end - pos, extent.status });
    return out;
}

std::vector<MapBlock> RescueMap::blocksWith(SectorStatus status) const
{
    std::vector<MapBlock> out;
    for (const auto& [pos, extent] : m_extents) {
        if (extent.status == status)
            out.push_back(MapBlock { pos, extent.end - pos, extent.status });
    }
    return out;
}

SectorStatus RescueMap::statusAt(std::int64_t pos) const
{
    // The block that holds pos is the last one that starts at or before it. A position at or after
    // the end gets the last block's status, so a caller that minds must check the range.
    auto it = m_extents.upper_bound(pos);
    if (it == m_extents.begin())
        return SectorStatus::NotTried;
    return std::prev(it)->second.status;
}

std::int64_t RescueMap::bytesWith(SectorStatus status) const
{
    std::int64_t total = 0;
    for (const auto& [pos, extent] : m_extents) {
        if (extent.status == status)
            total += extent.end - pos;
    }
    return total;
}

bool RescueMap::finished() const
{
    return bytesWith(SectorStatus::Read) == m_size;
}

// Makes a block start at at (0 < at < size), cutting the block that holds it in two.
void RescueMap::split(std::int64_t at)
{
    if (at <= 0 || at >= m_size)
        return;
    auto it = std::prev(m_extents.upper_bound(at));
    if (it->first == at)
        return;
    const Extent tail = it->second;
    it->second.end = at;
    m_extents.emplace(at, tail);
}

// Joins the block that starts at pos with its neighbours where their status is the same.
void RescueMap::mergeAround(std::int64_t pos)
{
    auto it = m_extents.find(pos);
    // The block may have been joined into the one before it already; there is then nothing to do.
    if (it == m_extents.end())
        return;
    auto next = std::next(it);
    if (next != m_extents.end() && next->second.status == it->second.status) {
        it->second.end = next->second.end;
        m_extents.erase(next);
    }
    if (it != m_extents.begin()) {
        auto previous = std::prev(it);
        if (previous->second.status == it->second.status) {
            previous->second.end = it->second.end;
            m_extents.erase(it);
        }
    }
}

// In a map of 100 NotTried bytes, marking 20 to 50 Read leaves three blocks, cut at 20 and 50.
// Marking 50 to 60 Read next cuts at 60 and joins the two, giving one Read block from 20 to 60.
void RescueMap::mark(std::int64_t pos, std::int64_t length, SectorStatus status)
{
    const std::int64_t begin = std::clamp<std::int64_t>(pos, 0, m_size);
    // Compared by subtraction, since begin + length could overflow for a huge length. A negative
    // length makes end equal begin, and nothing is marked.
    const std::int64_t end = length > m_size - begin ? m_size : std::max(begin, begin + length);
    if (begin >= end)
        return;
    // Both cuts come first: they make begin a key, so find succeeds, and let the erase stop
    // exactly at a block's border.
    split(begin);
    split(end);
    auto first = m_extents.find(begin);
    m_extents.erase(first, m_extents.lower_bound(end));
    m_extents.emplace(begin, Extent { end, status });
    mergeAround(begin);
    if (end < m_size)
        mergeAround(end);
}

void RescueMap::markAll(SectorStatus from, SectorStatus to)
{
    for (const MapBlock& block : blocksWith(from))
        mark(block.pos, block.size, to);
}

bool RescueMap::operator==(const RescueMap& other) const
{
    // Equal neighbours are joined, so two maps with the same statuses have the same blocks in
    // whatever order they were marked.
    return m_size == other.m_size && blocks() == other.blocks() && currentPos == other.currentPos
        && phase == other.phase && pass == other.pass;
}

namespace {

constexpr std::size_t MaxWordsOnALine = 3;

// The words of a map line before its comment: a '#' at the start or after a blank opens one.
std::vector<std::string_view> wordsOf(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    // Collects up to four words, one more than a line may have, so the caller can tell a line that
    // is too long.
    while (i < line.size() && words.size() <= MaxWordsOnALine) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#')
            break;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A non-negative C++ integer constant: decimal, 0x / 0X hexadecimal, or octal after a leading 0.
std::optional<std::int64_t> parseNumber(std::string_view word)
{
    int base = 10;
    // 0x10 is 16, 010 is 8 and a lone 0 stays decimal. A bare 0x falls to the octal branch and is
    // refused there for its x.
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        base = 16;
        word.remove_prefix(2);
    } else if (word.size() > 1 && word[0] == '0') {
        base = 8;
        word.remove_prefix(1);
    }
    // from_chars accepts a minus sign, so without this 0x-0 would pass as 0.
    if (word.empty() || word[0] == '-' || word[0] == '+')
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    // Also refuses a number with something left after it, as in 12k, and values too large for a
    // signed 64-bit integer.
    if (error != std::errc {} || end != word.data() + word.size() || value < 0)
        return std::nullopt;
    return value;
}

std::optional<SectorStatus> blockStatus(std::string_view word)
{
    if (word.size() != 1)
        return std::nullopt;
    switch (word[0]) {
    case '?':
    case '*':
    case '/':
    case '-':
    case '+':
        // The enumerator's value is the character itself, so formatRescueMap can cast it back.
        return static_cast<SectorStatus>(word[0]);
    default:
        return std::nullopt;
    }
}

// The phase of a status line. Filling and generating (F, G) are ddrescue's own modes; a map in
// either says nothing about the rescue's phase, which starts again at copying.
std::optional<RescuePhase> phaseOf(std::string_view word)
{
    if (word.size() != 1)
        return std::nullopt;
    switch (word[0]) {
    case '?':
    case '*':
    case '/':
    case '-':
    case '+':
        return static_cast<RescuePhase>(word[0]);
    case 'F':
    case 'G':
        return RescuePhase::Copying;
    default:
        return std::nullopt;
    }
}

std::optional<int> parsePass(std::string_view word)
{
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, 10);
    if (error != std::errc {} || end != word.data() + word.size() || value < 1)
        return std::nullopt;
    return value;
}

MapReading refused(std::string error)
{
    MapReading reading;
    reading.error = std::move(error);
    return reading;
}

std::string atLine(long long number, const std::string& what)
{
    return "line " + std::to_string(number) + ": " + what;
}

// Widens every area that is not Read and ends inside a sector to that whole sector, with the
// least advanced status found in it. blocks are the map's blocks in order, as read.
void joinSubsectors(RescueMap& map, const std::vector<MapBlock>& blocks)
{
    std::vector<std::pair<std::int64_t, SectorStatus>> joined; // sector start, least status
    std::size_t first = 0; // the first block that may still reach into a sector to come
    for (const MapBlock& block : blocks) {
        for (const std::int64_t edge : { block.pos, block.end() }) {
            if (edge % SectorSize == 0 || edge == map.size())
                continue;
            const std::int64_t sector = edge - edge % SectorSize;
            // One block's end is the next one's start, and several edges may share a sector; each
            // sector is worked out once.
            if (!joined.empty() && joined.back().first == sector)
                continue;
            const std::int64_t end = std::min(sector + SectorSize, map.size());
            // The blocks must cover the whole file, which parseRescueMap has checked, so this
            // search ends. Edges come in ascending order, so first never has to go back.
            while (blocks[first].end() <= sector)
                ++first;
            // With 2048-byte sectors, Read up to 1000 and Bad from there to 4096 makes the whole
            // sector at 0 Bad, and its first 1000 bytes lose their Read mark.
            SectorStatus least = SectorStatus::Read;
            for (std::size_t i = first; i < blocks.size() && blocks[i].pos < end; ++i) {
                if (progressRank(blocks[i].status) < progressRank(least))
                    least = blocks[i].status;
            }
            joined.emplace_back(sector, least);
        }
    }
    for (const auto& [sector, least] : joined)
        map.mark(sector, SectorSize, least);
}

} // namespace

MapReading parseRescueMap(std::string_view text, std::int64_t fileSize)
{
    if (fileSize < 0)
        return refused("the file has no size");
    RescueMap map(fileSize);
    bool statusLineSeen = false;
    std::int64_t covered = 0;
    long long number = 0;
    std::vector<MapBlock> blocks;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view {} : text.substr(newline + 1);
        ++number;
        if (line.find('\0') != std::string_view::npos)
            return refused(atLine(number, "holds a NUL byte"));
        const std::vector<std::string_view> words = wordsOf(line);
        if (words.empty())
            continue;
        if (!statusLineSeen) {
            if (words.size() < 2 || words.size() > 3)
                return refused(atLine(number, "the status line is not \"position status [pass]\""));
            const auto pos = parseNumber(words[0]);
            const auto phase = phaseOf(words[1]);
            const auto pass = words.size() == 3 ? parsePass(words[2]) : std::optional<int>(1);
            if (!pos || !phase || !pass)
                return refused(atLine(number, "the status line is not \"position status [pass]\""));
            // A position past the end is moved to the end, unlike a block past it, which is
            // refused.
            map.currentPos = std::min(*pos, fileSize);
            map.phase = *phase;
            map.pass = *pass;
            statusLineSeen = true;
            continue;
        }
        if (words.size() != 3)
            return refused(atLine(number, "a block line is not \"position size status\""));
        const auto pos = parseNumber(words[0]);
        const auto size = parseNumber(words[1]);
        const auto status = blockStatus(words[2]);
        if (!pos || !size || !status)
            return refused(atLine(number, "a block line is not \"position size status\""));
        // covered is both the sum so far and the only start allowed next, which rules out gaps and
        // overlaps.
        if (*pos != covered)
            return refused(atLine(number, "the block does not start where the one before ends"));
        if (*size > fileSize - covered)
            return refused(
                atLine(number, "the block ends after the file's end (" + std::to_string(fileSize) + " bytes)"));
        if (*size > 0)
            blocks.push_back(MapBlock { *pos, *size, *status });
        covered += *size;
    }
    if (!statusLineSeen && fileSize > 0)
        return refused("the map has no status line");
    if (covered != fileSize)
        return refused(
            "the blocks cover " + std::to_string(covered) + " bytes of a file of " + std::to_string(fileSize));
    for (const MapBlock& block : blocks)
        map.mark(block.pos, block.size, block.status);
    // Must follow the marks above, which would otherwise overwrite the widened sectors.
    joinSubsectors(map, blocks);
    MapReading reading;
    reading.ok = true;
    reading.map = std::move(map);
    return reading;
}

namespace {

std::string hex(std::int64_t value)
{
    char text[32];
    // Eight digits at least: 4096 gives 0x00001000, and values from 4 GiB on simply get longer.
    std::snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

std::string formatRescueMap(const RescueMap& map, std::string_view heading)
{
    std::string text;
    while (!heading.empty()) {
        // A carriage return splits as well, and each piece gets its own #, so no part of the
        // heading can be taken for a status line.
        const std::size_t newline = heading.find_first_of("\r\n");
        text += "# ";
        text += heading.substr(0, newline);
        text += '\n';
        heading = newline == std::string_view::npos ? std::string_view {} : heading.substr(newline + 1);
    }
    text += "# current_pos  current_status  current_pass\n";
    text += hex(map.currentPos) + "     " + static_cast<char>(map.phase) + "               " + std::to_string(map.pass)
        + "\n";
    text += "#      pos        size  status\n";
    for (const MapBlock& block : map.blocks())
        text += hex(block.pos) + "  " + hex(block.size) + "  " + static_cast<char>(block.status) + "\n";
    return text;
}

} // namespace orbitest
