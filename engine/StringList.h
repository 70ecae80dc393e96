#pragma once

#include "PackedTexts.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orbitest {

// Told about every change of a StringList, after the change has been made.
// A window shows the list through a model that forwards these calls; tests record them.
class ListObserver {
public:
    virtual ~ListObserver() = default;
    virtual void appended(std::size_t index) = 0; // a new entry now stands at index (the last)
    virtual void removed(std::size_t index) = 0; // the entry at index is gone; later ones moved up
    virtual void cleared() = 0; // the list is empty
    virtual void lastSelected() = 0; // "select the last entry": scroll it into view
};

// An ordered, unsorted list of texts with duplicates allowed: the work, pass and fail lists.
// Positions count from 0. Entries are compared as whole byte strings, case-sensitive. The
// entries are packed (PackedTexts): a million of them cost their bytes and 9 or 10 more each.
class StringList {
public:
    StringList() = default;
    StringList(const StringList&) = delete;
    StringList& operator=(const StringList&) = delete;

    void setObserver(ListObserver* observer) { m_observer = observer; }

    void append(std::string_view text);
    // Removes the entry at index; an index outside 0..count()-1 is ignored.
    void removeAt(std::size_t index);
    void clear();
    // Makes the last entry the selected one (on an empty list: clears the selection).
    void selectLast();
    // Hands every entry over, in order, without copying them; the list is empty afterwards (as
    // after clear(), and the observer is told so).
    [[nodiscard]] PackedTexts takeTexts();

    [[nodiscard]] std::size_t count() const { return m_items.size(); }
    [[nodiscard]] bool empty() const { return m_items.empty(); }
    // An entry's bytes stay where they are until the list is cleared, whatever else is appended
    // or removed meanwhile.
    [[nodiscard]] std::string_view at(std::size_t index) const { return m_items[index]; }
    [[nodiscard]] std::string_view operator[](std::size_t index) const { return m_items[index]; }
    [[nodiscard]] const PackedTexts& texts() const { return m_items; }
    [[nodiscard]] PackedTexts::const_iterator begin() const { return m_items.begin(); }
    [[nodiscard]] PackedTexts::const_iterator end() const { return m_items.end(); }
    // Every entry as a string of its own (a copy of the whole list, for small lists and tests).
    [[nodiscard]] std::vector<std::string> items() const { return m_items.strings(); }
    // Index of the first entry equal to text in positions 0..limit-1, or -1.
    [[nodiscard]] long indexOf(std::string_view text, std::size_t limit) const { return m_items.indexOf(text, limit); }
    [[nodiscard]] long indexOf(std::string_view text) const { return indexOf(text, m_items.size()); }

private:
    PackedTexts m_items;
    ListObserver* m_observer = nullptr;
};

// a followed by b, in one allocation: an entry of a list and a name.
[[nodiscard]] inline std::string joined(std::string_view a, std::string_view b)
{
    std::string text;
    text.reserve(a.size() + b.size());
    text.append(a).append(b);
    return text;
}

} // namespace orbitest
