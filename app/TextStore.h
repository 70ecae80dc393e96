#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace orbitest {

// An ordered list of texts packed into large blocks: a result list of a million entries costs
// their bytes and 16 more each, not a string object and an allocation apiece. Removing an
// entry leaves its bytes in their block until the list is cleared.
class TextStore {
public:
    void append(std::string_view text);
    // Removes the entry at index; an index outside 0..size()-1 is ignored.
    void removeAt(std::size_t index);
    void clear();

    [[nodiscard]] std::size_t size() const { return m_slots.size(); }
    [[nodiscard]] std::string_view at(std::size_t index) const { return { m_slots[index].data, m_slots[index].size }; }

private:
    static constexpr std::size_t BlockSize = 1 << 20;
    struct Slot {
        const char* data;
        std::size_t size;
    };

    std::vector<std::unique_ptr<char[]>> m_blocks;
    std::size_t m_blockLeft = 0; // free bytes at the end of the last block
    char* m_next = nullptr;
    std::vector<Slot> m_slots;
};

} // namespace orbitest
