#pragma once

// The loop over the work list that the directory walk and the file pass share. Internal to
// the engine: include it only from the walks' sources.

#include "ScanEngine.h"

namespace orbitest {

// False for "." and "..", which a listing gives but which are no entries of the directory.
[[nodiscard]] inline bool isListedEntry(const std::string& name)
{
    return !(name == "." || name == "..");
}

// For each position of workList, which may grow while it is walked, until stopRequested is
// found set at a loop head:
//   1. ListFirst; a search that cannot start fails the directory, otherwise onEntry(position,
//      true) handles the first entry;
//   2. yield; then, until the directory is finished or stopRequested is set: yield, ListNext;
//      result 0 goes to onEntry(position, false); 18 ends the directory; any other result fails
//      it. Once onEntry has answered EntryOutcome::FailDirectory, the next step fails the
//      directory whatever ListNext answers (a stop before that step ends the walk instead);
//   3. ListClose, also after a failed start; the gauge shows (position + 1) of the list's count
//      at that moment; the next position.
// A listing that finds the drive not ready once a listing of the run has worked (the disc was
// taken out) fails nothing: the run ends there (takeOutAt). A drive not ready from the start (no
// disc) fails the root as any listing that cannot start. A failed directory leaves through failDirectory, whose result
// is the position to go on from, with its reason: the listing's error and how many entries it gave ("." and ".." not
// counted), its name refused, or its entries vanished.
template <typename OnEntry> void ScanEngine::walkWorkList(OnEntry&& onEntry)
{
    ScanState& s = m_state;
    bool failureDue = false;
    long position = 0;
    while (position <= static_cast<long>(s.workList.count()) - 1 && !s.stopRequested) {
        bool finished = false;
        std::int64_t listed = 0;
        const std::string pattern = joined(s.workList[static_cast<std::size_t>(position)], "*.*");
        const int first = m_fs.listFirst(pattern, s.currentEntry);
        if (first == WinError::Success)
            s.discSeen = true;
        if (first == WinError::NotReady && s.discSeen) {
            takeOutAt(position);
            finished = true;
        } else if (first != WinError::Success) {
            position = failDirectory(position, failedListing(first, 0));
            finished = true;
        } else {
            listed += isListedEntry(s.currentEntry.name);
            failureDue = onEntry(position, true) == EntryOutcome::FailDirectory;
        }
        if (!finished) {
            s.yield();
            while (!finished && !s.stopRequested) {
                s.yield();
                const int next = m_fs.listNext(s.currentEntry);
                if (next == WinError::NotReady && s.discSeen) {
                    takeOutAt(position);
                    finished = true;
                } else if (next != WinError::Success || failureDue) {
                    if (next != WinError::NoMoreFiles || failureDue) {
                        position = failDirectory(position,
                            failureDue ? Failure { .kind = FailureKind::Vanished, .listed = listed }
                                       : failedListing(next, listed));
                        failureDue = false;
                    }
                    finished = true;
                } else {
                    listed += isListedEntry(s.currentEntry.name);
                    failureDue = onEntry(position, false) == EntryOutcome::FailDirectory;
                }
            }
        }
        failureDue = false;
        m_fs.listClose(s.currentEntry);
        s.gauge.setProgressOf(position + 1, static_cast<std::int64_t>(s.workList.count()));
        ++position;
    }
}

} // namespace orbitest
