/*
 * Changes the vector first and tells the observer, if one is set, afterwards, so a handler that
 * reads the list finds its new state.
 */
#include "StringList.h"

#include <algorithm>

namespace orbitest {

void StringList::append(std::string text)
{
    m_items.push_back(std::move(text));
    if (m_observer)
        m_observer->appended(m_items.size() - 1);
}

void StringList::removeAt(std::size_t index)
{
    if (index >= m_items.size())
        return;
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    if (m_observer)
        m_observer->removed(index);
}

void StringList::clear()
{
    m_items.clear();
    if (m_observer)
        m_observer->cleared();
}

std::vector<std::string> StringList::takeItems()
{
    std::vector<std::string> items = std::move(m_items);
    // A moved-from vector is only guaranteed to be valid, not empty, so it is cleared before the
    // observer hears that the list is.
    m_items.clear();
    if (m_observer)
        m_observer->cleared();
    return items;
}

void StringList::selectLast()
{
    if (m_observer)
        m_observer->lastSelected();
}

long StringList::indexOf(const std::string& text, std::size_t limit) const
{
    // A limit past the end is cut to the size; a limit of 0 searches nothing and gives -1.
    const auto end = m_items.begin() + static_cast<std::ptrdiff_t>(std::min(limit, m_items.size()));
    const auto it = std::find(m_items.begin(), end, text);
    return it == end ? -1 : static_cast<long>(it - m_items.begin());
}

} // namespace orbitest
