#pragma once

#include "FileSystem.h"
#include "ScanState.h"

#include <string>
#include <string_view>
#include <vector>

namespace orbitest {

// The warning of an entry passed without being read, when one is due: a link that leaves the
// drive (link-not-followed) and a FIFO, device or socket (not-opened); a link to a directory gets
// none.
void warnOfUnread(ScanState& state, const std::string& entry, OpenedAs kind);

// Why an entry was passed without being read, in words: "link leaves the drive", "link to a
// directory", "FIFO, device or socket, not opened"; empty for File.
[[nodiscard]] const char* unreadReason(OpenedAs kind);

// A note naming entries: with one entry, entries[0] + one; with more, their count + many, then
// each entry on a line of its own (CR LF between the lines). Past MaxNamedEntries the rest are
// counted, not named, so that a disc of a million FIFOs does not make a box no screen can hold.
// Empty when entries is.
[[nodiscard]] std::string entriesNote(
    const std::vector<std::string>& entries, std::string_view one, std::string_view many);

inline constexpr std::size_t MaxNamedEntries = 1000;

// Entries passed without being read, and why.
class UnreadEntries {
public:
    void add(const std::string& entry, OpenedAs kind);
    [[nodiscard]] bool empty() const { return m_entries.empty(); }
    // The note naming them: with one entry, the entry + one + its reason + "."; with more, their
    // count + many, then each on a line of its own with its reason: "X:\debian (link to a
    // directory)". As entriesNote counts past MaxNamedEntries. Empty when there are none.
    [[nodiscard]] std::string note(std::string_view one, std::string_view many) const;

private:
    std::vector<std::string> m_entries;
    std::vector<OpenedAs> m_kinds;
};

} // namespace orbitest
