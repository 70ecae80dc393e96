/*
 * Reduces each entry to the text after its first colon and keeps these keys in a hash set, so
 * lookups ignore the drive letter.
 */
#include "CompareIndex.h"

#include <algorithm>

namespace orbitest {

std::string_view compareKey(std::string_view entry)
{
    const auto colon = entry.find(':');
    return colon == std::string_view::npos ? entry : entry.substr(colon + 1);
}

CompareIndex::CompareIndex(const StringList& list, std::size_t limit)
{
    const std::size_t end = std::min(limit, list.count());
    m_keys.reserve(end);
    // Equal keys collapse into one, enough for a yes-or-no lookup.
    for (std::size_t i = 0; i < end; ++i)
        m_keys.emplace(compareKey(list[i]));
}

bool CompareIndex::contains(std::string_view entry) const
{
    return m_keys.find(compareKey(entry)) != m_keys.end();
}

} // namespace orbitest
