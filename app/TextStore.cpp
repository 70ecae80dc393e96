/*
 * Packs appended text end to end into heap blocks and finds each piece through a slot of pointer
 * and length, so stored text stays put while more is added.
 */
#include "TextStore.h"

#include <algorithm>
#include <cstring>

namespace orbitest {

void TextStore::append(std::string_view text)
{
    if (text.size() > m_blockLeft) {
        const std::size_t size = std::max(BlockSize, text.size());
        m_blocks.push_back(std::make_unique<char[]>(size));
        m_next = m_blocks.back().get();
        m_blockLeft = size;
    }
    if (!text.empty())
        std::memcpy(m_next, text.data(), text.size());
    m_slots.push_back({ m_next, text.size() });
    m_next += text.size();
    m_blockLeft -= text.size();
}

void TextStore::removeAt(std::size_t index)
{
    // An index past the end is ignored. Just the slot goes; the bytes stay in their block.
    if (index < m_slots.size())
        m_slots.erase(m_slots.begin() + static_cast<std::ptrdiff_t>(index));
}

void TextStore::clear()
{
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_blocks.clear();
    m_blockLeft = 0;
    m_next = nullptr;
}

} // namespace orbitest
