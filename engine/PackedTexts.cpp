/*
 * Stores each text as a length prefix followed by its bytes, in reference-counted blocks, and
 * keeps a pointer to the prefix as the entry's slot. append fills the block that m_next and m_left
 * describe, while appendFrom and takeAll normally add only slots and hold the blocks behind them.
 * A block must stay in m_blocks as long as a slot points into it. Copies reset the fill position
 * and moves hand it over, so no two lists write into one block.
 */
#include "PackedTexts.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

namespace orbitest {

PackedTexts::PackedTexts(std::initializer_list<std::string_view> texts)
{
    for (const std::string_view text : texts)
        append(text);
}

PackedTexts::PackedTexts(const std::vector<std::string>& texts)
{
    for (const std::string& text : texts)
        append(text);
}

// A copy shares the blocks and writes into none of them: it starts a block of its own for
// its first append.
PackedTexts::PackedTexts(const PackedTexts& other)
    : m_blocks(other.m_blocks)
    , m_slots(other.m_slots)
{
}

PackedTexts& PackedTexts::operator=(const PackedTexts& other)
{
    if (this != &other) {
        m_blocks = other.m_blocks;
        m_slots = other.m_slots;
        // The block being filled may have gone with the old m_blocks, and other's blocks are not
        // this list's to fill, so the next append must start a new one.
        m_next = nullptr;
        m_left = 0;
    }
    return *this;
}

PackedTexts::PackedTexts(PackedTexts&& other) noexcept
    : m_blocks(std::move(other.m_blocks))
    , m_next(std::exchange(other.m_next, nullptr))
    , m_left(std::exchange(other.m_left, 0))
    , m_slots(std::move(other.m_slots))
{
    other.m_blocks.clear();
    other.m_slots.clear();
}

PackedTexts& PackedTexts::operator=(PackedTexts&& other) noexcept
{
    if (this != &other) {
        m_blocks = std::move(other.m_blocks);
        m_slots = std::move(other.m_slots);
        // The fill position goes with its block; left behind, it would let other write into a
        // block this list now fills.
        m_next = std::exchange(other.m_next, nullptr);
        m_left = std::exchange(other.m_left, 0);
        other.m_blocks.clear();
        other.m_slots.clear();
    }
    return *this;
}

void PackedTexts::append(std::string_view text)
{
    // Ten bytes hold any 64-bit length at 7 bits each. A length of 300 becomes 0xAC 0x02: the low
    // bits 44 with the high bit set, then 300 >> 7 = 2. An empty text still gets one byte, 0.
    unsigned char prefix[10];
    std::size_t prefixSize = 0;
    for (std::size_t rest = text.size();; rest >>= 7) {
        prefix[prefixSize++] = static_cast<unsigned char>((rest & 0x7F) | (rest > 0x7F ? 0x80 : 0));
        if (rest <= 0x7F)
            break;
    }
    const std::size_t needed = prefixSize + text.size();
    unsigned char* place = nullptr;
    // With blocks of 1 MiB, anything above 262144 bytes, prefix included, goes to its own block,
    // so less than a quarter of a block is left unused when the next one is started.
    if (needed > BlockSize / 4) {
        // A long text gets a block of its own; the block being filled stays the one to fill.
        Block block { std::make_shared_for_overwrite<unsigned char[]>(needed), needed };
        place = block.bytes.get();
        m_blocks.push_back(std::move(block));
    } else {
        if (needed > m_left) {
            Block block { std::make_shared_for_overwrite<unsigned char[]>(BlockSize), BlockSize };
            m_blocks.push_back(std::move(block));
            m_next = m_blocks.back().bytes.get();
            m_left = BlockSize;
        }
        place = m_next;
    }
    std::memcpy(place, prefix, prefixSize);
    // data() of an empty view may be null, which memcpy does not allow even for a size of 0.
    if (!text.empty())
        std::memcpy(place + prefixSize, text.data(), text.size());
    // Should the slot not fit, the bytes stay unused in their block and the list as it was.
    m_slots.push_back(place);
    if (place == m_next) {
        m_next += needed;
        m_left -= needed;
    }
}

void PackedTexts::share(const Block& block)
{
    // Only the last block is compared, so a run of entries from one block adds it once; a repeat
    // further back costs only another reference.
    if (m_blocks.empty() || m_blocks.back().bytes != block.bytes)
        m_blocks.push_back(block);
}

void PackedTexts::appendFrom(const PackedTexts& other, std::size_t index)
{
    const unsigned char* slot = other.m_slots[index];
    // std::less orders pointers into different allocations, which the built-in < leaves
    // unspecified.
    const std::less<const unsigned char*> before;
    // Mostly the entry is one just appended, in the other list's last block.
    for (auto block = other.m_blocks.rbegin(); block != other.m_blocks.rend(); ++block) {
        const unsigned char* start = block->bytes.get();
        if (!before(slot, start) && before(slot, start + block->size)) {
            share(*block);
            m_slots.push_back(slot);
            return;
        }
    }
    append(other[index]); // not in a block of other's: never so, but a copy keeps the list whole
}

void PackedTexts::takeAll(PackedTexts& other)
{
    if (&other == this)
        return;
    // Taking everything over also keeps other's partly filled block in use; the merge below leaves
    // its free space unused.
    if (empty() && m_blocks.empty()) {
        *this = std::move(other);
        return;
    }
    m_slots.insert(m_slots.end(), other.m_slots.begin(), other.m_slots.end());
    for (const Block& block : other.m_blocks)
        share(block);
    other.clear();
}

void PackedTexts::removeAt(std::size_t index)
{
    if (index < m_slots.size())
        m_slots.erase(m_slots.begin() + static_cast<std::ptrdiff_t>(index));
}

void PackedTexts::clear()
{
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_next = nullptr;
    m_left = 0;
}

long PackedTexts::indexOf(std::string_view text, std::size_t limit) const
{
    const std::size_t end = std::min(limit, m_slots.size());
    for (std::size_t i = 0; i < end; ++i)
        if (textAt(m_slots[i]) == text)
            return static_cast<long>(i);
    return -1;
}

std::vector<std::string> PackedTexts::strings() const
{
    std::vector<std::string> texts;
    texts.reserve(size());
    for (const std::string_view text : *this)
        texts.emplace_back(text);
    return texts;
}

bool operator==(const PackedTexts& a, const PackedTexts& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace orbitest
