#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orbitest {

// An ordered list of texts packed into large blocks: a list of a million entries costs their
// bytes, a length prefix of a byte or two and an 8-byte slot each, not a string object and an
// allocation apiece.
//
// A text's bytes never move and are never written again once appended: removing an entry only
// drops its slot (its bytes stay in their block until no list holds the block any more), so a
// view taken with at() stays valid while the list grows or loses other entries, until clear().
// Blocks are shared, never copied: a copy of a list, or a list that takes an entry of another
// with appendFrom, holds the same bytes. Only the list that made a block ever writes into it,
// past every text it already holds, so a list may be read on one thread while the list that
// shares its blocks appends on another, as long as the texts read were handed over with the
// ordinary synchronisation (a mutex) after they were appended.
class PackedTexts {
public:
    PackedTexts() = default;
    PackedTexts(std::initializer_list<std::string_view> texts);
    explicit PackedTexts(const std::vector<std::string>& texts);
    PackedTexts(const PackedTexts& other);
    PackedTexts& operator=(const PackedTexts& other);
    PackedTexts(PackedTexts&& other) noexcept;
    PackedTexts& operator=(PackedTexts&& other) noexcept;
    ~PackedTexts() = default;

    void append(std::string_view text);
    // Appends the entry at index of other without copying its bytes: both lists hold them.
    void appendFrom(const PackedTexts& other, std::size_t index);
    // Appends every entry of other, in order, sharing their bytes; other is left empty.
    void takeAll(PackedTexts& other);
    // Removes the entry at index; an index outside 0..size()-1 is ignored.
    void removeAt(std::size_t index);
    // Empties the list and lets go of its blocks.
    void clear();

    [[nodiscard]] std::size_t size() const { return m_slots.size(); }
    [[nodiscard]] bool empty() const { return m_slots.empty(); }
    [[nodiscard]] std::string_view at(std::size_t index) const { return textAt(m_slots[index]); }
    [[nodiscard]] std::string_view operator[](std::size_t index) const { return textAt(m_slots[index]); }
    [[nodiscard]] std::string_view back() const { return textAt(m_slots.back()); }
    // Index of the first entry equal to text in positions 0..limit-1, or -1.
    [[nodiscard]] long indexOf(std::string_view text, std::size_t limit) const;
    // Every entry as a string of its own, in order (for a caller that needs a vector).
    [[nodiscard]] std::vector<std::string> strings() const;

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        std::string_view operator*() const { return textAt(*m_slot); }
        std::string_view operator[](difference_type n) const { return textAt(m_slot[n]); }
        const_iterator& operator++()
        {
            ++m_slot;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_slot;
            return before;
        }
        const_iterator& operator--()
        {
            --m_slot;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator before = *this;
            --m_slot;
            return before;
        }
        const_iterator& operator+=(difference_type n)
        {
            m_slot += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n)
        {
            m_slot -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const_iterator a, const_iterator b) { return a.m_slot - b.m_slot; }
        friend bool operator==(const_iterator a, const_iterator b) { return a.m_slot == b.m_slot; }
        friend auto operator<=>(const_iterator a, const_iterator b) { return a.m_slot <=> b.m_slot; }

    private:
        friend class PackedTexts;
        explicit const_iterator(const unsigned char* const* slot)
            : m_slot(slot)
        {
        }
        const unsigned char* const* m_slot = nullptr;
    };

    [[nodiscard]] const_iterator begin() const { return const_iterator(m_slots.data()); }
    [[nodiscard]] const_iterator end() const { return const_iterator(m_slots.data() + m_slots.size()); }

    friend bool operator==(const PackedTexts& a, const PackedTexts& b);

private:
    static constexpr std::size_t BlockSize = std::size_t { 1 } << 20;
    struct Block {
        std::shared_ptr<unsigned char[]> bytes;
        std::size_t size = 0;
    };

    // A slot points at the text's length (7 bits a byte, low bits first, the high bit set on
    // every byte but the last), which the text's bytes follow.
    static std::string_view textAt(const unsigned char* slot)
    {
        std::size_t size = *slot & 0x7F;
        for (unsigned shift = 7; *slot++ & 0x80; shift += 7)
            size |= static_cast<std::size_t>(*slot & 0x7F) << shift;
        return { reinterpret_cast<const char*>(slot), size };
    }
    // Holds block too (once, when it is not the last one held already).
    void share(const Block& block);

    std::vector<Block> m_blocks; // every block a slot may point into, the last one last
    unsigned char* m_next = nullptr; // where the next text goes, in a block this list made
    std::size_t m_left = 0; // bytes free from m_next to the end of its block
    std::vector<const unsigned char*> m_slots;
};

} // namespace orbitest
