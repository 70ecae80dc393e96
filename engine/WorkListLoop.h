#pragma once

// The loop over the work list that the directory walk and the file pass share. Internal to
// the engine: include it only from the walks' sources.

#include "ScanEngine.h"

namespace orbitest {

// For each position of PathBox, which may grow while it is walked, until StopRequested is
// found set at a loop head:
//   1. ListFirst; a search that cannot start fails the directory, otherwise onEntry(position,
//      true) handles the first entry;
//   2. yield; then, until the directory is finished or StopRequested is set: yield, ListNext;
//      result 0 goes to onEntry(position, false) unless failureDue is set; 18 ends the
//      directory; any other result, or failureDue, fails it (and clears failureDue);
//   3. ListClose, also after a failed start; the gauge shows (position + 1) of the list's count
//      at that moment; the next position.
// A failed directory leaves through FailDirectory, whose result is the position to go on from.
template <typename OnEntry> void ScanEngine::walkWorkList(OnEntry&& onEntry, bool& failureDue)
{
    ScanState& s = m_state;
    long position = 0;
    while (position <= static_cast<long>(s.PathBox.count()) - 1 && !s.StopRequested) {
        bool finished = false;
        const std::string pattern = s.PathBox[static_cast<std::size_t>(position)] + "*.*";
        if (m_fs.listFirst(pattern, FileAttr::AnyFile, s.SearchRec) != WinError::Success) {
            position = FailDirectory(position);
            finished = true;
        } else {
            onEntry(position, true);
        }
        if (!finished) {
            s.yield();
            while (!finished && !s.StopRequested) {
                s.yield();
                const int next = m_fs.listNext(s.SearchRec);
                if (next != WinError::Success || failureDue) {
                    if (next != WinError::NoMoreFiles || failureDue) {
                        position = FailDirectory(position);
                        failureDue = false;
                    }
                    finished = true;
                } else {
                    onEntry(position, false);
                }
            }
        }
        m_fs.listClose(s.SearchRec);
        s.Gauge1.setProgress(roundPercent(static_cast<double>(position + 1), static_cast<double>(s.PathBox.count())));
        ++position;
    }
}

} // namespace orbitest
