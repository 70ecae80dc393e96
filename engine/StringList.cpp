/*
 * Every change reaches the packed texts first and the observer, if one is set, second, so a
 * handler that reads the list back finds the new state.
 */
#include "StringList.h"

#include <utility>

namespace orbitest {

void StringList::append(std::string_view text)
{
    m_items.append(text);
    if (m_observer)
        m_observer->appended(m_items.size() - 1);
}

void StringList::removeAt(std::size_t index)
{
    if (index >= m_items.size())
        return;
    m_items.removeAt(index);
    if (m_observer)
        m_observer->removed(index);
}

void StringList::clear()
{
    m_items.clear();
    if (m_observer)
        m_observer->cleared();
}

PackedTexts StringList::takeTexts()
{
    PackedTexts items = std::move(m_items);
    // Moving from the member need not leave it empty; this does, before the observer is told.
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

} // namespace orbitest
