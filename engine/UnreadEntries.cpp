/*
 * Reports entries that passed without being read, as warnings in the failure log and as the text
 * of a note. UnreadEntries collects each entry with its kind until note is called. A single entry
 * is worded there; for more, note adds the reasons and entriesNote does the counting and the line
 * layout.
 */
#include "UnreadEntries.h"

#include <algorithm>

namespace orbitest {

void warnOfUnread(ScanState& state, const std::string& entry, OpenedAs kind)
{
    if (kind == OpenedAs::LinkNotFollowed)
        state.failures.warn(entry, { .kind = FailureKind::LinkNotFollowed });
    else if (kind == OpenedAs::NotOpened)
        state.failures.warn(entry, { .kind = FailureKind::NotOpened });
}

const char* unreadReason(OpenedAs kind)
{
    switch (kind) {
    case OpenedAs::File:
        return "";
    case OpenedAs::LinkNotFollowed:
        return "link leaves the drive";
    case OpenedAs::LinkToDirectory:
        return "link to a directory";
    case OpenedAs::NotOpened:
        return "FIFO, device or socket, not opened";
    }
    return "";
}

std::string entriesNote(const std::vector<std::string>& entries, std::string_view one, std::string_view many)
{
    if (entries.empty())
        return {};
    if (entries.size() == 1)
        return entries.front() + std::string(one);
    std::string text = std::to_string(entries.size()) + std::string(many);
    // With 1002 entries the first 1000 are named and the last line reads "... and 2 more."
    const std::size_t named = std::min(entries.size(), MaxNamedEntries);
    for (std::size_t i = 0; i < named; ++i)
        text += "\r\n" + entries[i];
    if (named < entries.size())
        text += "\r\n... and " + std::to_string(entries.size() - named) + " more.";
    return text;
}

void UnreadEntries::add(const std::string& entry, OpenedAs kind)
{
    // Both vectors grow together, so one index gives an entry and its kind.
    m_entries.push_back(entry);
    m_kinds.push_back(kind);
}

std::string UnreadEntries::note(std::string_view one, std::string_view many) const
{
    if (m_entries.size() == 1)
        return m_entries.front() + std::string(one) + unreadReason(m_kinds.front()) + ".";
    std::vector<std::string> named;
    named.reserve(std::min(m_entries.size(), MaxNamedEntries + 1));
    // Entries past the limit go in without a reason: entriesNote does not print them, but it takes
    // its total from the size of named.
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        named.push_back(i < MaxNamedEntries ? m_entries[i] + " (" + unreadReason(m_kinds[i]) + ")" : m_entries[i]);
    return entriesNote(named, one, many);
}

} // namespace orbitest
