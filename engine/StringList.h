#pragma once

#include <cstddef>
#include <string>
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
// Positions count from 0. Entries are compared as whole byte strings, case-sensitive.
class StringList {
public:
    StringList() = default;
    StringList(const StringList&) = delete;
    StringList& operator=(const StringList&) = delete;

    void setObserver(ListObserver* observer) { m_observer = observer; }

    void append(std::string text);
    // Removes the entry at index; an index outside 0..count()-1 is ignored.
    void removeAt(std::size_t index);
    void clear();
    // Makes the last entry the selected one (on an empty list: clears the selection).
    void selectLast();
    // Hands every entry over, in order, without copying them; the list is empty afterwards (as
    // after clear(), and the observer is told so).
    [[nodiscard]] std::vector<std::string> takeItems();

    [[nodiscard]] std::size_t count() const { return m_items.size(); }
    [[nodiscard]] bool empty() const { return m_items.empty(); }
    [[nodiscard]] const std::string& at(std::size_t index) const { return m_items[index]; }
    [[nodiscard]] const std::string& operator[](std::size_t index) const { return m_items[index]; }
    [[nodiscard]] const std::vector<std::string>& items() const { return m_items; }
    // Index of the first entry equal to text in positions 0..limit-1, or -1.
    [[nodiscard]] long indexOf(const std::string& text, std::size_t limit) const;
    [[nodiscard]] long indexOf(const std::string& text) const { return indexOf(text, m_items.size()); }

private:
    std::vector<std::string> m_items;
    ListObserver* m_observer = nullptr;
};

} // namespace orbitest
