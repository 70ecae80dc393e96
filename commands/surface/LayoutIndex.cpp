/*
 * Answers which named areas of a volume a run of sectors touches and how many of its sectors each
 * one holds. The constructor sorts the areas by start and stores a running maximum of their ends;
 * hitsIn relies on both to search overlapping areas without visiting the whole list. Sectors that
 * no area covers come back as one last, nameless hit.
 */
#include "VolumeLayout.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace orbitest {

LayoutIndex::LayoutIndex(const VolumeLayout& layout)
    : m_complete(layout.complete)
{
    for (const LayoutArea& area : layout.areas) {
        if (area.range.count > 0)
            m_areas.push_back(area);
    }
    std::sort(m_areas.begin(), m_areas.end(),
        [](const LayoutArea& a, const LayoutArea& b) { return a.range.start < b.range.start; });
    // m_maxEnd[i] is the furthest end among areas 0 to i, so it never falls. Areas [0,100) and
    // [50,55) give 100, 100: a lookup at sector 60 passes over the second and still reaches the
    // first.
    std::int64_t maxEnd = 0;
    m_maxEnd.reserve(m_areas.size());
    for (const LayoutArea& area : m_areas) {
        maxEnd = std::max(maxEnd, area.range.end());
        m_maxEnd.push_back(maxEnd);
    }
}

namespace {

// The rank leads the key in hitsIn, so it sets the order of the hits.
int kindOrder(HitKind kind)
{
    switch (kind) {
    case HitKind::Directory:
        return 0;
    case HitKind::File:
        return 1;
    case HitKind::VolumeStructure:
        return 2;
    case HitKind::Unknown:
        return 3;
    case HitKind::Unused:
        return 4;
    }
    return 4;
}

HitKind kindOfOrder(int order)
{
    // Must list the kinds in the order of kindOrder's ranks, as the rank is the index here.
    constexpr HitKind kinds[] = { HitKind::Directory, HitKind::File, HitKind::VolumeStructure, HitKind::Unknown };
    return order >= 0 && order < 4 ? kinds[order] : HitKind::Unused;
}

// How many sectors the parts cover together (parts may overlap).
std::int64_t unionLength(std::vector<SectorRange> parts)
{
    std::sort(parts.begin(), parts.end(), [](const SectorRange& a, const SectorRange& b) { return a.start < b.start; });
    std::int64_t total = 0;
    std::int64_t reached = parts.empty() ? 0 : parts.front().start;
    for (const SectorRange& part : parts) {
        // Counts only what lies past the sectors already counted: [0,4) and [2,6) give 4 + 2 = 6.
        const std::int64_t start = std::max(part.start, reached);
        if (part.end() > start)
            total += part.end() - start;
        reached = std::max(reached, part.end());
    }
    return total;
}

} // namespace

std::vector<SectorHit> LayoutIndex::hitsIn(const SectorRange& range) const
{
    std::vector<SectorHit> hits;
    if (range.count <= 0)
        return hits;
    // Areas that begin before the range's end, walked back while one of them may still reach it.
    const auto after = std::lower_bound(m_areas.begin(), m_areas.end(), range.end(),
        [](const LayoutArea& area, std::int64_t end) { return area.range.start < end; });
    std::vector<SectorRange> covered;
    std::map<std::tuple<int, std::string, std::string>, std::vector<SectorRange>> found;
    // Once the running maximum is at or before the range's start, no earlier area can reach it
    // either.
    for (auto i = static_cast<std::size_t>(after - m_areas.begin()); i > 0 && m_maxEnd[i - 1] > range.start; --i) {
        const LayoutArea& area = m_areas[i - 1];
        const std::int64_t start = std::max(area.range.start, range.start);
        const std::int64_t end = std::min(area.range.end(), range.end());
        if (start >= end)
            continue;
        covered.push_back({ start, end - start });
        // Pieces with equal kind, name and detail merge into one hit, so a fragmented file is
        // reported once.
        found[{ kindOrder(area.kind), area.name, area.detail }].push_back({ start, end - start });
    }
    for (const auto& [key, parts] : found) {
        const auto& [order, name, detail] = key;
        SectorHit hit;
        hit.kind = kindOfOrder(order);
        hit.name = name;
        hit.detail = detail;
        hit.sectors = unionLength(parts);
        hits.push_back(std::move(hit));
    }
    // Taken from the union over all names, since a sector shared by two areas counts in both their
    // hits.
    const std::int64_t unused = range.count - unionLength(std::move(covered));
    if (unused > 0) {
        SectorHit hit;
        hit.kind = m_complete ? HitKind::Unused : HitKind::Unknown;
        hit.sectors = unused;
        hits.push_back(std::move(hit));
    }
    return hits;
}

const char* hitKindName(HitKind kind)
{
    switch (kind) {
    case HitKind::File:
        return "file";
    case HitKind::Directory:
        return "directory";
    case HitKind::VolumeStructure:
        return "structure";
    case HitKind::Unknown:
        return "unknown";
    case HitKind::Unused:
        return "unused";
    }
    return "unused";
}

} // namespace orbitest
