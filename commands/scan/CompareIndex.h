#pragma once

#include "engine/StringList.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

namespace orbitest {

// The part of an entry the compare commands compare: everything after its first ':', so
// "E:\Data\a.txt" and "C:\Data\a.txt" are the same entry of two drives. An entry without a
// ':' is compared whole. Nothing else is normalised: case and every byte count.
[[nodiscard]] std::string_view compareKey(std::string_view entry);

// A hash index over the compare keys of some entries of one list, built once. It holds its own
// copies, so appending to the list afterwards (the comparison appends to failed) cannot
// invalidate it, and entries appended later are not in it, exactly as the linear search of
// the first positions only would not see them.
class CompareIndex {
public:
    // Indexes list positions 0..limit-1 (or fewer, when the list is shorter).
    CompareIndex(const StringList& list, std::size_t limit);
    explicit CompareIndex(const StringList& list)
        : CompareIndex(list, list.count())
    {
    }

    // True when some indexed entry has the same compare key as entry.
    [[nodiscard]] bool contains(std::string_view entry) const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view> {}(s); }
    };
    std::unordered_set<std::string, Hash, std::equal_to<>> m_keys;
};

} // namespace orbitest
