/*
 * Serves sector reads from memory where it can, and condenses lists of sector numbers into runs.
 * SectorLog::read notes the request, looks among the kept sectors and only then turns to the
 * medium; runsOf works on its own copy of a list.
 */
#include "DiscSectors.h"

#include <algorithm>
#include <cstring>

namespace orbitest::disclayout {

SectorLog::SectorLog(DiscSectors& medium, std::int64_t keepBytes)
    : m_medium(medium)
    , m_keepBytes(keepBytes)
{
}

bool SectorLog::read(std::int64_t lba, unsigned char* buffer)
{
    // Noted before the lookup, so a sector served from memory, or one that fails, is claimed too.
    if (m_claimed != nullptr)
        m_claimed->push_back(lba);
    const auto kept = m_kept.find(lba);
    if (kept != m_kept.end()) {
        if (!kept->second)
            return false;
        std::memcpy(buffer, kept->second.get(), SectorBytes);
        return true;
    }
    const bool ok = lba >= 0 && lba < m_medium.sectors() && m_medium.read(lba, buffer);
    // A failure is kept as null and counted like a full sector; past the bound, sectors are read
    // anew each time.
    if (m_keptBytes + SectorBytes <= m_keepBytes) {
        std::unique_ptr<unsigned char[]> copy;
        if (ok) {
            copy = std::make_unique<unsigned char[]>(SectorBytes);
            std::memcpy(copy.get(), buffer, SectorBytes);
        }
        m_kept.emplace(lba, std::move(copy));
        m_keptBytes += SectorBytes;
    }
    return ok;
}

std::vector<SectorRun> runsOf(std::vector<std::int64_t> claimed)
{
    std::sort(claimed.begin(), claimed.end());
    // A repeated number would break a run: 5, 6, 6, 7 must give { 5, 3 }.
    claimed.erase(std::unique(claimed.begin(), claimed.end()), claimed.end());
    std::vector<SectorRun> runs;
    for (const std::int64_t lba : claimed) {
        if (!runs.empty() && runs.back().start + runs.back().count == lba)
            ++runs.back().count;
        else
            runs.push_back({ lba, 1 });
    }
    return runs;
}

} // namespace orbitest::disclayout
